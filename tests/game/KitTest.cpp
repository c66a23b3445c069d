#include <gtest/gtest.h>

#include <string>

#include "LevelGame.h"
#include "input/CameraController.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::bareLevel;
using gametest::LevelGame;

namespace {

constexpr float kRestLeft = -10.0f; // the save effects' places in the level_saves prefab
constexpr float kRestRight = 10.0f;

// A level with save credits, played until the gates rest; then the view is
// dragged up off the block row, so the ball can be put anywhere on its row
// without passing through a block on the way.
struct SaveGame : LevelGame {
    explicit SaveGame(int credits)
    {
        store.set(keys::kitBay, credits);
        enter(1);
        EXPECT_TRUE(waitForPlay());
        EXPECT_TRUE(waitForGates());
        drag(1.5f);
    }
    // Sends the ball right from the centre line and puts it just short of the
    // save line, so its next step makes a save at the right edge.
    void saveAtTheRight()
    {
        if (!bell::bell_direct) {
            ball().setLocalPosition({0.0f, 0.0f, 9.0f});
            tick(); // out of the blind zone first
            ball().find<bell>()->onContact(obj("GamePole"), "block");
            tick(2);
            ASSERT_TRUE(bell::bell_direct);
        }
        ball().setLocalPosition({2.40f, 0.0f, 9.0f});
        tick();
        ASSERT_TRUE(bell::save_right);
    }
};

} // namespace

TEST(SaveEffect, FliesInFromTheRightEdgeAtTheBallsHeightThenRestsAgain)
{
    SaveGame g(3);
    const float camY = CameraController::CameraController_cam_y;
    ASSERT_NEAR(camY, 1.5f, 1e-3f);
    engine::Object& right = g.obj("SaveRight");
    engine::Object& left = g.obj("SaveLeft");
    EXPECT_FALSE(right.shapeEnabled()) << "the ball never collects an effect";

    g.saveAtTheRight();
    // Started at 3.0 and moved one frame left at 1.5 per second.
    EXPECT_NEAR(right.position().x, 3.0f - 0.03f, 1e-5f);
    EXPECT_NEAR(right.position().y, camY, 1e-5f);
    EXPECT_EQ(right.position().z, -3.0f);
    g.tick(10);
    EXPECT_NEAR(right.position().x, 3.0f - 11.0f * 0.03f, 1e-4f);
    EXPECT_NEAR(right.drawable().color.a, 1.0f - 10.0f * 0.02f * 1.65f, 1e-4f);
    EXPECT_NEAR(right.localScale().x, 1.0f + 10.0f * 0.02f * 1.2f, 1e-4f);
    EXPECT_NE(right.localRotation(), 0.0f);
    EXPECT_EQ(left.position().x, kRestLeft) << "the other edge's effect stays";

    // About 0.61 s after the save it is back at its place, at full alpha and size.
    g.tick(19);
    EXPECT_LT(right.position().x, 2.2f);
    g.tick(4);
    EXPECT_EQ(right.position().x, kRestRight);
    EXPECT_EQ(right.position().y, 0.0f);
    EXPECT_EQ(right.drawable().color.a, 1.0f);
    EXPECT_EQ(right.localScale().x, 1.0f);
    g.tick(20);
    EXPECT_EQ(right.position().x, kRestRight) << "resting until the next save there";
}

TEST(SaveEffect, ASecondSaveDuringTheFlightIsSpentButFliesNoSecondTime)
{
    SaveGame g(3);
    engine::Object& right = g.obj("SaveRight");
    const int credits = bell::kit_bay_3;
    g.saveAtTheRight();
    EXPECT_EQ(bell::kit_bay_3, credits - 1);
    g.tick(3);
    const float before = right.position().x;
    g.saveAtTheRight();
    EXPECT_EQ(bell::kit_bay_3, credits - 2) << "spent all the same";
    EXPECT_LT(right.position().x, before) << "the flight goes on, not restarted at 3.0";
}

TEST(SavePickup, SpinsWhileSeenThenTheBallCollectsItAndItFadesAway)
{
    LevelGame g;
    g.enterText(1, bareLevel(R"({"prefab": "kit", "name": "K", "position": [0.8, 0]},
        {"prefab": "kit", "name": "KFar", "position": [0.8, 30]})"));
    engine::Object& k = g.obj("K");
    // The ball shuttles through it once play starts.
    ASSERT_TRUE(g.tickUntil([&] { return !k.shapeEnabled(); }, 200));
    EXPECT_EQ(bell::kit_n, 1);
    EXPECT_NE(k.localRotation(), 0.0f);
    EXPECT_EQ(g.obj("KFar").localRotation(), 0.0f) << "off screen: no step";
    EXPECT_EQ(g.obj("KFar").localScale().x, 1.0f);
    const engine::Vec3 at = k.position();
    g.tick(10);
    EXPECT_NEAR(k.drawable().color.a, 1.0f - 11.0f * 0.02f * 1.65f, 1e-4f);
    EXPECT_NEAR(k.localScale().x, 1.0f + 11.0f * 0.02f * 1.2f, 1e-4f);
    EXPECT_EQ(k.position().x, at.x) << "a pickup's effect stays where it was";
    // Gone once its alpha has run out, about 0.61 s after the touch.
    g.tick(18);
    EXPECT_NE(g.runtime->find("K"), nullptr);
    g.tick(5);
    EXPECT_EQ(g.runtime->find("K"), nullptr);
    EXPECT_EQ(bell::kit_n, 1) << "counted once";
}
