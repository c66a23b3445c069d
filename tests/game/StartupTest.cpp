#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <map>
#include <ostream>
#include <string>

#include "GameFixture.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

using Values = std::map<std::string, int>;

// A build list with `levels` level scenes from index 6 and the finish scene
// after them, so that the level shifts are not cut short by the real list.
std::string buildList(int levels)
{
    std::string s = R"({"scenes": [{"name": "Start", "file": "start.json"}, {"name": "Menu", "file": "menu.json"},
        {"name": "Menu_levels", "file": "menu.json"}, {"name": "Menu_Settings", "file": "menu.json"},
        {"name": "Menu_Rating", "file": "menu.json"}, {"name": "Spare", "file": "menu.json"})";
    for (int i = 1; i <= levels; ++i) {
        s += R"(, {"name": "Level_)" + std::to_string(i) + R"(", "file": "level_1.json"})";
    }
    return s + R"(, {"name": "Finish", "file": "finish.json"}]})";
}

// A store as a previous version left it: marker present, nothing to repair.
Values settled()
{
    return {{keys::firstStart, 1}, {keys::version, 25}, {keys::colorOn, 1},   {keys::kitBay, 4}, {keys::starBay, 9},
            {keys::levelFirst, 6}, {keys::level, 10},   {keys::levelOpen, 5}, {keys::sound, 1},  {keys::screen, 1},
            {keys::upsideDown, 0}, {keys::blackout, 0}, {keys::ratingN, 2}};
}

Values with(Values v, const Values& changes)
{
    for (const auto& [k, x] : changes) {
        v[k] = x;
    }
    return v;
}

Values without(Values v, const std::string& key)
{
    v.erase(key);
    return v;
}

struct StartCase {
    const char* what;
    Values before;
    Values after; // the whole store after start-up
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.what;
}

class StartupStore : public testing::TestWithParam<StartCase> {};

} // namespace

TEST_P(StartupStore, RepairsAndMigrates)
{
    const StartCase& c = GetParam();
    Game g;
    g.platform.addFile("build.json", buildList(60)); // levels at 6..65, finish at 66
    for (const auto& [k, v] : c.before) {
        g.store.set(k, v);
    }
    g.start();
    g.tick();
    EXPECT_EQ(g.store.values(), c.after) << c.what;
    EXPECT_EQ(g.store.flushCount(), 1);
    EXPECT_EQ(g.store.flushed(), c.after) << "everything is flushed";
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupStore,
    testing::Values(
        StartCase{"first launch",
                  {},
                  {{keys::firstStart, 1},
                   {keys::version, 25},
                   {keys::colorOn, 2},
                   {keys::kitBay, 0},
                   {keys::starBay, 0},
                   {keys::levelFirst, 6},
                   {keys::level, 6},
                   {keys::levelOpen, 1},
                   {keys::sound, 1},
                   {keys::screen, 0},
                   {keys::upsideDown, 0},
                   {keys::blackout, 1},
                   {keys::ratingN, 0}}},
        StartCase{"settled store stays", settled(), settled()},
        StartCase{"version 24 brings back the auto colour mode",
                  with(settled(), {{keys::version, 24}, {keys::colorOn, 0}}), with(settled(), {{keys::colorOn, 2}})},
        StartCase{"missing version brings back the auto colour mode",
                  without(with(settled(), {{keys::colorOn, 0}}), keys::version), with(settled(), {{keys::colorOn, 2}})},
        StartCase{"version 25 keeps grey", with(settled(), {{keys::colorOn, 0}}),
                  with(settled(), {{keys::colorOn, 0}})},
        StartCase{"first level was at 5", with(settled(), {{keys::levelFirst, 5}, {keys::level, 12}}),
                  with(settled(), {{keys::level, 13}})},
        StartCase{"first level missing", without(with(settled(), {{keys::level, 3}}), keys::levelFirst),
                  with(settled(), {{keys::level, 9}})},
        StartCase{"shift does not move the unlocked count",
                  with(settled(), {{keys::levelFirst, 8}, {keys::level, 12}, {keys::levelOpen, 7}}),
                  with(settled(), {{keys::level, 10}, {keys::levelOpen, 7}})},
        StartCase{"current level below the first", with(settled(), {{keys::level, 2}}),
                  with(settled(), {{keys::level, 6}})},
        StartCase{"negative unlocked count", with(settled(), {{keys::levelOpen, -3}}),
                  with(settled(), {{keys::levelOpen, 1}})},
        StartCase{"zero unlocked count", with(settled(), {{keys::levelOpen, 0}}),
                  with(settled(), {{keys::levelOpen, 1}})},
        StartCase{"rating state missing with the marker present", without(settled(), keys::ratingN),
                  with(settled(), {{keys::ratingN, 0}})},
        StartCase{"odd values are used as they are",
                  with(settled(), {{keys::colorOn, 7}, {keys::kitBay, -5}, {keys::sound, 2}, {keys::upsideDown, 5}}),
                  with(settled(), {{keys::colorOn, 7}, {keys::kitBay, -5}, {keys::sound, 2}, {keys::upsideDown, 5}})},
        // Past the finish scene (index 66 here): back to the last level.
        StartCase{"current level is the finish scene", with(settled(), {{keys::level, 66}}),
                  with(settled(), {{keys::level, 66}})},
        StartCase{"current level past the finish scene", with(settled(), {{keys::level, 67}}),
                  with(settled(), {{keys::level, 65}})},
        StartCase{"shift that would overflow", with(settled(), {{keys::levelFirst, -10}, {keys::level, INT_MAX}}),
                  with(settled(), {{keys::level, 65}})},
        StartCase{"shift that would underflow", with(settled(), {{keys::levelFirst, 10}, {keys::level, INT_MIN}}),
                  with(settled(), {{keys::level, 6}})}),
    gametest::caseName<StartCase>);

struct DeviceCase {
    int sound;
    int upsideDown;
    float volume;
    engine::Orientation orientation;
};

void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << "sound " << c.sound << ", upside-down " << c.upsideDown;
}

class StartupDevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(StartupDevice, SetsVolumeOrientationAndTimeScaleThenLoadsTheMenu)
{
    const DeviceCase& c = GetParam();
    Game g;
    for (const auto& [k, v] : settled()) {
        g.store.set(k, v);
    }
    g.store.set(keys::sound, c.sound);
    g.store.set(keys::upsideDown, c.upsideDown);
    g.start().setTimeScale(0.0f);
    g.tick();
    EXPECT_FLOAT_EQ(g.platform.listenerVolume(), c.volume);
    EXPECT_EQ(g.platform.orientations(), std::vector<engine::Orientation>{c.orientation});
    EXPECT_EQ(g.runtime->timeScale(), 1.0f);
    EXPECT_EQ(g.runtime->sceneName(), "Start");
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Menu");
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupDevice,
                         testing::Values(DeviceCase{1, 0, 0.6f, engine::Orientation::AutoPortrait},
                                         DeviceCase{0, 0, 0.0f, engine::Orientation::AutoPortrait},
                                         DeviceCase{2, 0, 0.0f, engine::Orientation::AutoPortrait},
                                         DeviceCase{-1, 0, 0.0f, engine::Orientation::AutoPortrait},
                                         DeviceCase{1, 1, 0.6f, engine::Orientation::PortraitUpsideDown},
                                         DeviceCase{1, 5, 0.6f, engine::Orientation::PortraitUpsideDown},
                                         DeviceCase{1, -1, 0.6f, engine::Orientation::PortraitUpsideDown}));

TEST(StartupFirstLaunch, SoundOnAndBothPortraitsWithTheRealScenes)
{
    Game g;
    g.start();
    g.tick(2);
    EXPECT_FLOAT_EQ(g.platform.listenerVolume(), 0.6f);
    EXPECT_EQ(g.platform.orientations(), std::vector<engine::Orientation>{engine::Orientation::AutoPortrait});
    EXPECT_EQ(g.runtime->sceneName(), "Menu");
    EXPECT_EQ(g.store.get(keys::level), 6);
}

TEST(StartupLevelRepair, PastTheFinishSceneOfTheRealListGoesToTheLastLevel)
{
    Game g;
    for (const auto& [k, v] : settled()) {
        g.store.set(k, v);
    }
    g.store.set(keys::level, 500);
    g.start();
    const int finish = g.runtime->sceneCount() - 1;
    g.tick();
    EXPECT_EQ(g.store.get(keys::level), finish - 1);
}
