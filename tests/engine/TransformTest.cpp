#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/Camera.h"

using fixture::Game;

namespace {

void expectNear(engine::Vec3 a, engine::Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

} // namespace

TEST(Transform, WorldValuesComeThroughTheParents)
{
    Game g({{"One", R"({"objects": [
        {"name": "P", "position": [1, 2, 3], "scale": [2, 3], "rotation": 90, "children": [
            {"name": "C", "position": [1, 0, -1], "scale": 0.5}
        ]}
    ]})"}});
    g.tick();
    engine::Object& c = g.obj("C");
    // (1, 0) scaled by (2, 3) is (2, 0); turned 90 degrees it is (0, 2).
    expectNear(c.position(), {1, 4, 2});
    EXPECT_FLOAT_EQ(c.worldScale().x, 1.0f);
    EXPECT_FLOAT_EQ(c.worldScale().y, 1.5f);
    EXPECT_FLOAT_EQ(c.worldRotation(), 90.0f);
    c.setPosition({-3, 2, 0});
    expectNear(c.position(), {-3, 2, 0});
    expectNear(c.localPosition(), {0, 4.0f / 3.0f, -3});
}

TEST(Transform, FindInTreeSearchesTheSubtreeDepthFirst)
{
    Game g({{"One", R"({"objects": [
        {"name": "Cell", "children": [
            {"name": "Frame", "children": [{"name": "Label"}]},
            {"name": "Label"}
        ]},
        {"name": "Other"}
    ]})"}});
    g.tick();
    engine::Object& cell = g.obj("Cell");
    EXPECT_EQ(cell.findInTree("Cell"), &cell);
    engine::Object* label = cell.findInTree("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent()->name(), "Frame");  // the deeper one comes first
    EXPECT_EQ(cell.findInTree("Other"), nullptr); // not in this subtree
    EXPECT_EQ(cell.findInTree(""), nullptr);
}

TEST(Transform, ChildOfTheCameraMovesWithIt)
{
    Game g({{"One", R"({"objects": [
        {"name": "Cam", "camera": {"halfHeight": 5}, "behaviours": {"Mover": {"vy": 2}}, "children": [
            {"name": "Ball", "position": [0.5, 0, 1]}
        ]}
    ]})"}});
    g.platform.setFrameSeconds(0.1f);
    g.tick(10);
    expectNear(g.obj("Ball").position(), {0.5f, 2.0f, 1.0f});
    EXPECT_NEAR(g.runtime->view().center.y, 2.0f, 1e-5f);
}

TEST(Camera, ScreenAndWorldMapBothWays)
{
    engine::View v;
    v.center = {0, 10};
    v.halfHeight = 5;
    v.screen = {450, 800};
    const engine::Vec2 topLeft = v.screenToWorld({0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, -2.8125f);
    EXPECT_FLOAT_EQ(topLeft.y, 15.0f);
    const engine::Vec2 mid = v.screenToWorld({225, 400});
    EXPECT_FLOAT_EQ(mid.x, 0.0f);
    EXPECT_FLOAT_EQ(mid.y, 10.0f);
    const engine::Vec2 back = v.worldToScreen({1.0f, 8.0f});
    const engine::Vec2 again = v.screenToWorld(back);
    EXPECT_NEAR(again.x, 1.0f, 1e-4f);
    EXPECT_NEAR(again.y, 8.0f, 1e-4f);
    // A zero-sized screen maps everything to the centre instead of dividing by 0.
    v.screen = {0, 0};
    EXPECT_FLOAT_EQ(v.screenToWorld({10, 10}).y, 10.0f);
}
