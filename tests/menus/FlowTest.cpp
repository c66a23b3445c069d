// Whole journeys through the real scene files, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "MenuFixture.h"
#include "engine/Platform.h"
#include "menus/TopMenu.h"
#include "menus/menu_blackout.h"
#include "platform/common/SqliteStore.h"

using menutest::Game;

namespace fs = std::filesystem;

namespace {

// Taps a button and waits for the scene it leads to.
void go(Game& g, const std::string& button, const std::string& scene)
{
    g.tap(button);
    ASSERT_TRUE(g.tickUntil([&] { return g.runtime->sceneName() == scene; }, 200))
        << button << " did not lead to " << scene << " from " << g.runtime->sceneName();
    g.tick(3);
}

struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("tivorra-menus-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(Flow, FirstLaunchMenuPlayLevelMenuLevelsLevel)
{
    Game g;
    g.start();
    g.tick();
    ASSERT_EQ(g.runtime->sceneName(), "Menu");
    EXPECT_NEAR(g.obj("Blackout").drawable().color.a, 1.0f, 0.02f) << "fades in after start-up";
    EXPECT_LT(menu_blackout::cam_start, 0.81f);

    g.tick(110);
    EXPECT_EQ(g.obj("Blackout").drawable().color.a, 0.0f);
    go(g, "Play", "Level_1");
    EXPECT_EQ(g.runtime->sceneIndex(), 6);
    EXPECT_EQ(menu_blackout::cam_start, 1.0f);
    EXPECT_FALSE(TopMenu::blackout);

    // Leaving a level for the menu, as the side gates do.
    g.store.set(keys::blackout, 1);
    g.runtime->loadScene("Menu");
    g.tick();
    EXPECT_NEAR(g.obj("Blackout").drawable().color.a, 1.0f, 0.02f) << "back from a level it fades in again";
    go(g, "Levels", "Menu_levels");
    go(g, "Cell_1", "Level_1");
    EXPECT_EQ(g.store.get(keys::level), 6);
}

TEST(Flow, SettingsSurviveARestart)
{
    TempDir dir;
    const std::string file = (dir.path / "settings.sqlite").string();
    {
        Game g(std::make_unique<platform::SqliteStore>(file));
        g.start();
        g.tick(120);
        go(g, "Settings", "Menu_Settings");
        for (const char* row : {"Sound", "Color", "Screen", "UpsideDown"}) {
            g.tap(row);
            g.tick(12); // click, act, reload, arm
        }
        EXPECT_EQ(g.obj("SoundValue").drawable().text.text, "Off");
        EXPECT_EQ(g.obj("ColorValue").drawable().text.text, "Gray");
        EXPECT_EQ(g.obj("ScreenValue").drawable().text.text, "On");
        EXPECT_EQ(g.obj("UpsideDownValue").drawable().text.text, "On");
    }
    // A new process: a fresh store on the same file, statics back to zero.
    Game g(std::make_unique<platform::SqliteStore>(file));
    g.start();
    EXPECT_FLOAT_EQ(g.platform.listenerVolume(), 0.0f);
    EXPECT_EQ(g.platform.orientations().back(), engine::Orientation::PortraitUpsideDown);
    g.tick(120);
    go(g, "Settings", "Menu_Settings");
    EXPECT_EQ(g.obj("SoundValue").drawable().text.text, "Off");
    EXPECT_EQ(g.obj("ColorValue").drawable().text.text, "Gray");
    EXPECT_EQ(g.obj("ScreenValue").drawable().text.text, "On");
    EXPECT_EQ(g.obj("UpsideDownValue").drawable().text.text, "On");
    EXPECT_EQ(g.store.get(keys::colorOn), 0);
}
