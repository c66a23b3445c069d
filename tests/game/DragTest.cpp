#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "LevelGame.h"
#include "SmallLevel.h"
#include "engine/Camera.h"
#include "input/CameraController.h"
#include "level/Bort.h"
#include "level/GamePole.h"
#include "level/InfPanel.h"
#include "level/PauseMenu.h"
#include "level/Star_save.h"
#include "level/Text_Level.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

using gametest::kFirstLevel;

// The small test level, entered after start-up and the menu as Play would
// enter it; everything below goes through the pointer.
struct DragGame : Game {
    DragGame()
    {
        gametest::useSmallLevel(platform);
        start();
        tick(2); // start-up writes the first-start values, then the menu
        runtime->loadScene(store.get(keys::level));
        tick();
    }
    float camY() const { return obj("Camera").position().y; }
    float ballX() const { return obj("Ball").localPosition().x; }
    std::string label(const char* name) const { return obj(name).drawable().text.text; }
    // Ticks until the ball has just turned at a block, heading `right`.
    bool untilTurned(bool right)
    {
        bool was = bell::bell_direct;
        return tickUntil(
            [&] {
                const bool turned = bell::bell_direct == right && was != right;
                was = bell::bell_direct;
                return turned;
            },
            300);
    }
};

} // namespace

TEST(DragToWin, ThePointerSteersTheBallThroughTheStarsAndTheNextSceneLoads)
{
    DragGame g;
    ASSERT_EQ(g.runtime->sceneIndex(), kFirstLevel);
    EXPECT_EQ(g.label("LevelLabel"), "L.1");
    EXPECT_EQ(g.label("StarLabel"), "0/2");
    EXPECT_EQ(g.label("KitLabel"), "0");

    // While the gates slide in, a drag scrolls nothing.
    ASSERT_TRUE(g.tickUntil([] { return Text_Level::Level_start; }, 100));
    ASSERT_TRUE(Bort::bort_lock);
    g.drag(1.0f);
    EXPECT_EQ(g.camY(), 0.0f);
    ASSERT_TRUE(g.tickUntil([] { return !Bort::bort_lock; }, 200));

    // Row 3: drag up just after the ball turned at the right block of row 0,
    // so it arrives heading left into the star.
    ASSERT_TRUE(g.untilTurned(false));
    g.drag(3.0f, 0.3f);
    EXPECT_NEAR(g.camY(), 3.0f, 1e-3f);
    ASSERT_TRUE(g.tickUntil([] { return bell::star_n_all == 1; }, 100));
    g.tick(); // the label reads the count in its own step
    EXPECT_EQ(g.label("StarLabel"), "1/2");
    EXPECT_FALSE(bell::Level_close);

    // Row 9, past the empty row 6: drag up just after the turn at the left block.
    ASSERT_TRUE(g.untilTurned(true));
    g.drag(6.0f, 0.3f);
    EXPECT_NEAR(g.camY(), 9.0f, 1e-3f);
    ASSERT_TRUE(g.tickUntil([] { return bell::Level_close; }, 200));
    EXPECT_TRUE(bell::Level_new) << "won, not lost";
    g.tick();
    EXPECT_EQ(g.label("StarLabel"), "2/2");
    EXPECT_EQ(g.store.flushed().at(keys::level), kFirstLevel + 1);
    EXPECT_EQ(g.store.flushed().at(keys::levelOpen), 2);

    // The gates slide out, and the scene after the only level loads: the finish.
    EXPECT_TRUE(g.tickUntil([&] { return g.runtime->sceneName() == "Finish"; }, 100));
    EXPECT_EQ(g.runtime->sceneIndex(), kFirstLevel + 1);
    EXPECT_FALSE(Bort::bort_lock);
    EXPECT_FALSE(CameraController::mouse_button);
    EXPECT_FALSE(Star_save::sound_star_save);
    // The level's panel heights stay for whoever reads them next.
    EXPECT_NEAR(InfPanel::panel_y_targ, 2.5f * 800.0f / 450.0f - 0.6f, 1e-5f);
    EXPECT_NEAR(InfPanel::panel_y_out, 0.8f - InfPanel::panel_y_targ, 1e-6f);
}

namespace {

// A bare level with three save credits, so the ball lasts a while off the
// block row; played until the gates rest.
struct LineGame : gametest::LevelGame {
    LineGame()
    {
        store.set(keys::kitBay, 3);
        enter(1);
        EXPECT_TRUE(waitForPlay());
        EXPECT_TRUE(waitForGates());
    }
    float camY() const { return obj("Camera").position().y; }
};

} // namespace

TEST(DragInALevel, NothingFromBelowTheLineAndTheStripStopsADrag)
{
    LineGame g;
    const engine::View v = g.runtime->view();
    const float line = InfPanel::panel_y_out - 0.65f; // from the view's centre
    const float unitsPerPixel = 2.0f * v.halfHeight / v.screen.y;
    // A press below the line and a drag down from there, which above the
    // line would raise the view by 0.4: no anchor, no scroll.
    engine::Vec2 px = v.worldToScreen({0.0f, line - 0.05f});
    g.platform.press(px);
    g.tick();
    for (int i = 0; i < 10; ++i) {
        px.y += 0.04f / unitsPerPixel;
        g.platform.pointerTo(px);
        g.tick();
    }
    g.platform.release();
    g.tick();
    EXPECT_EQ(g.camY(), 0.0f);

    // A drag from above the line that slides down into the strip stops there.
    px = v.worldToScreen({0.0f, line + 1.0f});
    g.platform.press(px);
    g.tick();
    for (int i = 0; i < 20; ++i) {
        px.y += 0.1f / unitsPerPixel;
        g.platform.pointerTo(px);
        g.tick();
    }
    // The finger went 2.0 down, but only what was above the line counts.
    EXPECT_GT(g.camY(), 0.9f);
    EXPECT_LT(g.camY(), 1.1f);
    g.platform.release();
    g.tick();
}

TEST(DragInALevel, TheViewGoesBackAtMostTwoBelowTheHighestPointDragged)
{
    LineGame g;
    g.drag(5.0f, 0.3f);
    EXPECT_NEAR(g.camY(), 5.0f, 1e-3f);
    g.drag(-4.0f, 0.3f);
    EXPECT_GE(g.camY(), 3.0f);
    EXPECT_LT(g.camY(), 4.0f);
    g.drag(1.0f, 0.3f);
    EXPECT_GT(g.camY(), 4.0f) << "up again at once";
}

TEST(DragInALevel, NoScrollWhileTheGatesSlideOut)
{
    LineGame g;
    // Restart, with the time left running: only the gates' lock holds the view.
    PauseMenu::init_restart = true;
    g.tick();
    ASSERT_TRUE(Bort::bort_lock);
    g.drag(1.0f);
    EXPECT_EQ(g.camY(), 0.0f);
}
