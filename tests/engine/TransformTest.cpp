/*
 * Checks how positions, scales and turns pass from parent to child, and how a view maps between
 * screen and world. World values are worked out by hand in the simple tests. The cache test
 * instead compares them with a second derivation that uses only local values, after every kind of
 * change above, on or below an object. That comparison is exact, so the arithmetic here and in the
 * runtime must stay the same down to the order of operations.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/Camera.h"

using fixture::Game;

namespace {

// Allows a small error in each part, because a turn by 90 degrees in floats does not give exact
// zeros.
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
    // Depth is only added, never scaled or turned, so with P at (1, 2, 3) C ends up at (1 + 0, 2 +
    // 2, 3 - 1) = (1, 4, 2). Scales multiply, giving (2 * 0.5, 3 * 0.5), and turns add.
    engine::Object& c = g.obj("C");
    // (1, 0) scaled by (2, 3) is (2, 0); turned 90 degrees it is (0, 2).
    expectNear(c.position(), {1, 4, 2});
    EXPECT_FLOAT_EQ(c.worldScale().x, 1.0f);
    EXPECT_FLOAT_EQ(c.worldScale().y, 1.5f);
    EXPECT_FLOAT_EQ(c.worldRotation(), 90.0f);
    // Setting a world position works the parent's transform backwards. The offset from P is (-4,
    // 0, -3); turned back by 90 degrees it is (0, 4), and divided by the scale (2, 3) it is (0,
    // 4/3), with -3 kept as the depth.
    c.setPosition({-3, 2, 0});
    expectNear(c.position(), {-3, 2, 0});
    expectNear(c.localPosition(), {0, 4.0f / 3.0f, -3});
}

// An object is compared before its children, and each child's whole subtree is searched before the
// next sibling. The Label inside Frame is therefore found before the one directly under Cell,
// though that one is nearer the top. An empty name matches nothing.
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

// Ten ticks of 0.1 s at vy 2 carry the camera up by 2, and the child keeps its offset of (0.5, 0,
// 1). The view's centre must reflect the move by the end of the same tick.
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

namespace {

// The world transform derived afresh through the parents, with the same
// arithmetic as the runtime, to hold its cached answers against.
engine::Object::World derived(const engine::Object& o)
{
    // A root has nothing above it, so its local values are its world values, and the recursion
    // ends here.
    if (o.parent() == nullptr) {
        return {o.localPosition(), o.localScale(), o.localRotation()};
    }
    const engine::Object::World up = derived(*o.parent());
    const engine::Vec3 p = o.localPosition();
    // The offset is scaled before it is turned, and the parent's position is added last. For P
    // under G this takes (1, 0) to (0, 1) and, from (1, 2), to (1, 3).
    const engine::Vec2 off = engine::rotate({p.x * up.scale.x, p.y * up.scale.y}, up.rotation);
    return {{up.position.x + off.x, up.position.y + off.y, up.position.z + p.z},
            {o.localScale().x * up.scale.x, o.localScale().y * up.scale.y},
            o.localRotation() + up.rotation};
}

// The change is a plain function pointer, so its lambdas can capture nothing and must find their
// objects through the game they are given.
struct CacheCase {
    const char* what;
    void (*change)(Game& g);
};

} // namespace

// world() keeps a child's transform between changes: every change to an
// object or to any of its ancestors, and every reparenting, must show.
TEST(Transform, CachedWorldFollowsEveryChangeAbove)
{
    // Each case is a different way for a cached value to go stale: a change one or two levels up,
    // a change of the object itself, a new parent, or no parent at all. Setting a value to what it
    // already was must not spoil an answer either.
    const CacheCase cases[] = {
        {"grandparent moves",
         [](Game& g) {
             g.obj("G").setLocalPosition({4, -1, 2});
         }},
        {"parent scales",
         [](Game& g) {
             g.obj("P").setLocalScale({3, 0.5f});
         }},
        {"parent turns", [](Game& g) { g.obj("P").setLocalRotation(30); }},
        {"parent set to what it has", [](Game& g) { g.obj("P").setLocalRotation(g.obj("P").localRotation()); }},
        {"child placed in world space",
         [](Game& g) {
             g.obj("C").setPosition({7, 8, 9});
         }},
        {"child moves to another parent", [](Game& g) { g.obj("C").setParent(&g.obj("Other")); }},
        {"child becomes a root, then its old parent moves",
         [](Game& g) {
             // After the split C must no longer follow P, so the move of P may not show in C or in
             // D below it.
             g.obj("C").setParent(nullptr);
             g.obj("P").setLocalPosition({-5, 5, 0});
         }},
        {"parent moves under another root, which moves",
         [](Game& g) {
             // Here the change is made two levels above C, through a link that did not exist when
             // the caches were filled.
             g.obj("P").setParent(&g.obj("Other"));
             g.obj("Other").setLocalPosition({0, -3, 1});
         }},
        {"a root joins the tree below the child and its parent turns",
         [](Game& g) {
             // Other was a root with a cached world of its own. It now hangs four levels below G,
             // and the turn of G has to reach it.
             g.obj("Other").setParent(&g.obj("D"));
             g.obj("G").setLocalRotation(-45);
         }},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Uneven scales, turns and depths at several levels make a wrong step in any part of the
        // transform show up. Each case gets a new game, so no change carries over to the next.
        Game g({{"One", R"({"objects": [
            {"name": "G", "position": [1, 2, 3], "rotation": 90, "children": [
                {"name": "P", "position": [1, 0, 1], "scale": [2, 3], "children": [
                    {"name": "C", "position": [1, 1, -1], "scale": 0.5, "rotation": 10, "children": [
                        {"name": "D", "position": [0, 2, 0]}
                    ]}
                ]}
            ]},
            {"name": "Other", "position": [-2, 0, 0], "scale": 4}
        ]})"}});
        g.tick();
        for (const engine::Object* o : g.runtime->objects()) {
            (void)o->world(); // fill every cache before the change
        }
        c.change(g);
        for (const engine::Object* o : g.runtime->objects()) {
            SCOPED_TRACE(o->name());
            // The order of the two calls does not matter: derived() reads only parents and local
            // values and so cannot refresh a cache on the way.
            const engine::Object::World got = o->world();
            const engine::Object::World want = derived(*o);
            EXPECT_EQ(got.position.x, want.position.x);
            EXPECT_EQ(got.position.y, want.position.y);
            EXPECT_EQ(got.position.z, want.position.z);
            EXPECT_EQ(got.scale.x, want.scale.x);
            EXPECT_EQ(got.scale.y, want.scale.y);
            EXPECT_EQ(got.rotation, want.rotation);
        }
    }
}

// With a half height of 5, the 800 pixels cover 10 units, or 80 pixels a unit, so the width of 450
// covers 5.625. The top left corner is therefore at x -5.625 / 2 = -2.8125 and y 10 + 5 = 15:
// screen y grows downwards and world y upwards.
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
    // Goes there and back with a point off the centre, one unit to the right and two down, so that
    // a wrong sign or scale in just one direction would show.
    const engine::Vec2 back = v.worldToScreen({1.0f, 8.0f});
    const engine::Vec2 again = v.screenToWorld(back);
    EXPECT_NEAR(again.x, 1.0f, 1e-4f);
    EXPECT_NEAR(again.y, 8.0f, 1e-4f);
    // A zero-sized screen maps everything to the centre instead of dividing by 0.
    v.screen = {0, 0};
    EXPECT_FLOAT_EQ(v.screenToWorld({10, 10}).y, 10.0f);
}
