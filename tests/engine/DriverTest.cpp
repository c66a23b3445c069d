/*
 * Runs scenes through the headless driver to check two things: that world points given to it come
 * back through the camera and input unchanged, and that a long climb reports each contact once at
 * several frame rates. Files and screen settings go in before start(), and input is read after a
 * further tick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"
#include "platform/headless/Driver.h"

namespace {

std::string column(int blocks)
{
    std::string s = R"({"objects": [
        {"name": "Cam", "position": [0, 10], "camera": {"halfHeight": 5}},
        {"name": "Ball", "tag": "bell", "shape": {"circle": 0.1}, "behaviours": {"Recorder": {}, "Mover": {"vy": 5}}})";
    for (int i = 0; i < blocks; ++i) {
        // Block i sits at y = i + 1, so column(150) fills 1 to 150 and the ball has passed the
        // last one by y 152.
        s += R"(, {"name": "W)" + std::to_string(i) + R"(", "position": [0, )" + std::to_string(i + 1) +
             R"(], "shape": {"box": [1, 0.05]}, "tag": "block"})";
    }
    return s + "]}";
}

} // namespace

TEST(Driver, WorldPointsMapThroughTheCameraView)
{
    auto registry = fixture::makeRegistry();
    platform::Driver d(*registry, "");
    d.platform().addFile("build.json", R"({"scenes": [{"name": "One", "file": "one.json"}]})");
    d.platform().addFile("one.json", column(0));
    d.platform().setScreenSize({1080, 1920});
    d.start();
    d.tick();
    d.pressWorld({1.0f, 12.0f});
    d.tick();
    const engine::Vec2 back = d.runtime().view().screenToWorld(d.runtime().input().pointer);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 12.0f, 1e-4f);
    EXPECT_TRUE(d.runtime().input().pressed);
    d.moveWorld({0.0f, 10.0f});
    d.tick();
    // (0, 10) is where the camera stands, so it lands in the middle of the 1080 by 1920 screen.
    EXPECT_FLOAT_EQ(d.runtime().input().pointer.x, 540.0f);
    EXPECT_FLOAT_EQ(d.runtime().input().pointer.y, 960.0f);
    EXPECT_FALSE(d.runtime().input().pressed);
    d.release();
    d.tick();
    EXPECT_FALSE(d.runtime().input().held);
}

TEST(Driver, LongRunTouchesEveryBlockOnceAtAnyFrameRate)
{
    // At 11 fps the ball moves about 0.45 units a tick, more than its own 0.2 width plus a block's
    // 0.05, so it can jump a block between two ticks and only a swept test finds the contact.
    for (const float fps : {60.0f, 20.0f, 11.0f}) {
        fixture::hookLog().clear();
        auto registry = fixture::makeRegistry();
        platform::Driver d(*registry, "");
        d.platform().addFile("build.json", R"({"scenes": [{"name": "One", "file": "one.json"}]})");
        d.platform().addFile("one.json", column(150));
        d.platform().setFrameSeconds(1.0f / fps);
        d.start();
        d.tick();
        // 150 thin blocks one unit apart; the ball climbs 5 units a second.
        EXPECT_TRUE(d.tickUntil([&] { return d.find("Ball")->position().y > 152.0f; }, 20000));
        const auto& log = fixture::hookLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Ball.contact:block"), 150) << fps << " fps";
    }
}
