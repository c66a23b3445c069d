#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "SmallLevel.h"
#include "input/CameraController.h"
#include "level/GamePole.h"
#include "level/Text_Level.h"
#include "level/bell.h"
#include "level/block_finish.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

constexpr int kFirstLevel = 6;

nlohmann::json readBuildList()
{
    std::ifstream in(std::string(TIVORRA_SCENES_DIR) + "/build.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

} // namespace

TEST(LevelScenes, BuildListHoldsStartMenusLevelsAndFinishInPlace)
{
    const nlohmann::json scenes = readBuildList()["scenes"];
    ASSERT_GE(scenes.size(), 8u);
    const char* fixed[] = {"Start", "Menu", "Menu_levels", "Menu_Settings", "Menu_Rating"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scenes[i]["name"], fixed[i]) << "index " << i;
    }
    EXPECT_EQ(scenes[kFirstLevel]["name"], "Level_1");
    EXPECT_EQ(scenes.back()["name"], "Finish");
}

TEST(LevelScenes, EverySceneOfTheBuildListLoads)
{
    Game g;
    g.start();
    g.tick();
    for (int i = 0; i < g.runtime->sceneCount(); ++i) {
        g.runtime->loadScene(i);
        g.tick();
        EXPECT_EQ(g.runtime->sceneIndex(), i) << g.runtime->lastLoadError();
    }
    EXPECT_TRUE(g.platform.logLines().empty());
}

struct RefusalCase {
    const char* object;
    const char* field;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.field;
}

class LevelSceneRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LevelSceneRefusal, OutOfRangeFieldsAreRefusedNamingObjectAndField)
{
    Game g;
    g.start();
    g.runtime->loadSceneText("Level_1", std::string(R"({"objects": [)") + GetParam().object + "]}");
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Menu") << "refused, the menu instead";
    ASSERT_FALSE(g.platform.logLines().empty());
    EXPECT_NE(g.platform.logLines().back().find(GetParam().field), std::string::npos) << g.platform.logLines().back();
}

INSTANTIATE_TEST_SUITE_P(
    Level, LevelSceneRefusal,
    testing::Values(RefusalCase{R"({"prefab": "block", "name": "B", "behaviours": {"block": {"bell_destroy": 4}}})",
                                "block.bell_destroy"},
                    RefusalCase{R"({"prefab": "block", "name": "B", "behaviours": {"block": {"bell_destroy": -1}}})",
                                "block.bell_destroy"},
                    RefusalCase{R"({"name": "P", "behaviours": {"GamePole": {"block_color_in": 8}}})",
                                "GamePole.block_color_in"},
                    RefusalCase{R"({"name": "P", "behaviours": {"GamePole": {"star_level_max_in": -1}}})",
                                "GamePole.star_level_max_in"},
                    RefusalCase{R"({"name": "G", "behaviours": {"Bort": {"bort_direct": 2}}})", "Bort.bort_direct"},
                    RefusalCase{R"({"name": "C", "behaviours": {"CameraController": {"cam_min": 1}}})",
                                "CameraController.cam_min"}));

struct SpeedCase {
    int levelNumber;
    float speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << "level " << c.levelNumber;
}

class LevelConfig : public testing::TestWithParam<SpeedCase> {};

TEST_P(LevelConfig, SpeedRisesByOneFortyEighthPerLevel)
{
    Game g;
    g.store.set(keys::levelFirst, kFirstLevel);
    g.store.set(keys::level, kFirstLevel + GetParam().levelNumber - 1);
    g.start();
    g.runtime->loadScene(kFirstLevel);
    g.tick();
    EXPECT_FLOAT_EQ(GamePole::bell_speed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Level, LevelConfig,
                         testing::Values(SpeedCase{1, 3.25f + 1.0f / 48.0f}, SpeedCase{12, 3.5f}, SpeedCase{24, 3.75f},
                                         SpeedCase{36, 4.0f}, SpeedCase{48, 4.25f},
                                         SpeedCase{100, 3.25f + 100.0f / 48.0f}));

TEST(LevelConfig, PublishedBeforeAnyFirstFrameAndResetWhenTheLevelGoes)
{
    Game g;
    gametest::useSmallLevel(g.platform);
    g.start();
    g.tick(2); // start-up, then the menu
    g.runtime->loadScene(kFirstLevel);
    g.tick();
    EXPECT_EQ(GamePole::star_level_max, 2);
    EXPECT_EQ(GamePole::block_color, 3);
    EXPECT_TRUE(GamePole::block_multi);
    EXPECT_EQ(block_finish::level_ymax, 12.0f);
    g.runtime->loadScene("Menu");
    g.tick();
    EXPECT_EQ(GamePole::bell_speed, 0.0f);
    EXPECT_EQ(GamePole::star_level_max, 1000);
    EXPECT_EQ(GamePole::block_color, 3);
    EXPECT_TRUE(GamePole::block_multi);
    EXPECT_EQ(block_finish::level_ymax, 12.0f);
}

namespace {

// Plays the small test level from the real furniture. The camera's
// controller is switched off and the camera moved by hand to steer the ball
// to a row of the level; the drag itself is played in the end-to-end test.
struct Playthrough : Game {
    Playthrough()
    {
        gametest::useSmallLevel(platform);
        start();
        tick(2); // start-up writes the first-start values, then the menu
    }
    void steerTo(float y) const { obj("Camera").setLocalPosition({0.0f, y, -10.0f}); }
    float ballX() const { return obj("Ball").localPosition().x; }

    // Loads the level as the menu or the gates would and waits for play.
    void enterLevel()
    {
        runtime->loadScene(store.get(keys::level));
        tick();
        ASSERT_EQ(runtime->sceneIndex(), kFirstLevel);
        obj("Camera").find<CameraController>()->setUpdating(false);
        int pulses = 0;
        int frames = 1;
        while (!Text_Level::Level_start && frames < 100) {
            EXPECT_EQ(ballX(), 0.0f) << "waiting on the centre line";
            tick();
            ++frames;
            pulses += Text_Level::sound_level ? 1 : 0;
        }
        ASSERT_TRUE(Text_Level::Level_start);
        EXPECT_EQ(frames, 44) << "the title starts at 6.5 and falls 0.08 per frame to 3.0";
        EXPECT_EQ(pulses, 1);
        EXPECT_EQ(obj("Title").drawable().text.text, "Level\n1");
    }
};

} // namespace

TEST(LevelPlaythrough, TitleBouncesStarLossThenWinWithTheStoredValues)
{
    Playthrough g;
    const int flushesAtStart = g.store.flushCount();
    g.enterLevel();

    // Row 0: the ball shuttles between two blocks that never break.
    int turns = 0;
    bool dir = true;
    float minX = 0.0f;
    float maxX = 0.0f;
    for (int i = 0; i < 200; ++i) {
        g.tick();
        turns += bell::bell_direct != dir ? 1 : 0;
        dir = bell::bell_direct;
        minX = std::min(minX, g.ballX());
        maxX = std::max(maxX, g.ballX());
    }
    EXPECT_GE(turns, 4);
    EXPECT_GT(maxX, 1.0f);
    EXPECT_LT(minX, -1.0f);
    EXPECT_LT(maxX, 1.4f);
    EXPECT_GT(minX, -1.4f);
    EXPECT_FALSE(bell::Level_close);

    // Row 3: a star between two breakable blocks.
    g.steerTo(3.0f);
    ASSERT_TRUE(g.tickUntil([] { return bell::star_n_all == 1; }, 200));

    // Past the title's removal the ball goes on moving.
    EXPECT_EQ(g.runtime->find("Title"), nullptr);
    EXPECT_FALSE(Text_Level::Level_start);

    // An empty row: the ball flies past the edge and the level is lost.
    g.steerTo(7.5f);
    ASSERT_TRUE(g.tickUntil([] { return bell::Level_close; }, 200));
    EXPECT_FALSE(bell::Level_new);
    EXPECT_GT(std::abs(g.ballX()), 4.0f);
    EXPECT_EQ(g.store.flushCount(), flushesAtStart) << "a loss writes nothing";
    EXPECT_EQ(g.store.get(keys::level), kFirstLevel);
    EXPECT_EQ(g.store.get(keys::levelOpen), 1);

    // The same level again: a pickup, a save, two stars, a win.
    g.enterLevel();
    EXPECT_FALSE(bell::Level_close);
    EXPECT_EQ(bell::star_n_all, 0);
    g.steerTo(6.0f);
    ASSERT_TRUE(g.tickUntil([] { return bell::kit_n == 1; }, 200));
    ASSERT_TRUE(g.tickUntil([] { return bell::sound_save; }, 200));
    EXPECT_EQ(bell::kit_n, 0);
    g.steerTo(3.0f);
    ASSERT_TRUE(g.tickUntil([] { return bell::star_n_all == 1; }, 200));
    EXPECT_FALSE(bell::Level_close);
    g.steerTo(9.0f);
    ASSERT_TRUE(g.tickUntil([] { return bell::Level_close; }, 200));
    EXPECT_TRUE(bell::Level_new);
    EXPECT_EQ(bell::star_n_all, 2);
    EXPECT_EQ(g.store.flushCount(), flushesAtStart + 1);
    const auto& f = g.store.flushed();
    EXPECT_EQ(f.at(keys::level), kFirstLevel + 1);
    EXPECT_EQ(f.at(keys::levelOpen), 2);
    EXPECT_EQ(f.at(keys::kitBay), 0);
    EXPECT_EQ(f.at(keys::starBay), 0);

    // On to the next scene: the level's statics settle as the next scene expects.
    g.runtime->loadScene(g.store.get(keys::level));
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Finish");
    EXPECT_FALSE(bell::Level_close);
    EXPECT_FALSE(bell::Level_new);
    EXPECT_FALSE(Text_Level::Level_start);
    EXPECT_FALSE(bell::sound_ball || bell::sound_star || bell::sound_kit || bell::sound_save);
    EXPECT_EQ(GamePole::bell_speed, 0.0f);
    EXPECT_EQ(GamePole::star_level_max, 1000);
    EXPECT_EQ(bell::level_n, kFirstLevel);
    EXPECT_EQ(bell::level_text, 1);
    EXPECT_EQ(bell::star_n_all, 2);
    EXPECT_EQ(block_finish::level_ymax, 12.0f);
}
