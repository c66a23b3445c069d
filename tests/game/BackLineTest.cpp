// The background lines: drift, parallax against the camera, the wraps, and
// the colour modes. A one-line scene with no camera controller, so each
// test moves the published camera height by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "GameFixture.h"
#include "LevelGame.h"
#include "input/CameraController.h"
#include "level/Fon_line.h"
#include "level/GamePole.h"
#include "level/LevelPalette.h"
#include "level/block_finish.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

// Builds the JSON for a single object, "Line", at depth 18. Its alpha of 0.5 matters to the colour
// tests: a written tint sets alpha to 1, so an untouched material can be told from a rewritten
// one.
std::string lineScene(engine::Vec2 at, engine::Vec2 speed)
{
    return R"({"objects": [{"name": "Line", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
           R"(, 18], "sprite": {"shape": "rect", "size": [1, 0.1]}, "color": [0.2, 0.4, 0.6, 0.5],
           "behaviours": {"Fon_line": {"line_speed": [)" +
           std::to_string(speed.x) + ", " + std::to_string(speed.y) + R"(, 0]}}}]})";
}

struct MoveCase {
    const char* what;
    engine::Vec2 start;
    engine::Vec2 speed; // line_speed; the drift per second is a fifth of it
    float climb;        // the camera's climb in the one frame of the test
    engine::Vec2 after; // the line's local position after that frame
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.what;
}

class LineMove : public testing::TestWithParam<MoveCase> {};

} // namespace

// Frames of 0.1 s: a line_speed of 5 drifts 0.1 a frame. The camera stands
// at 0 in the first frame and climbs in the second; the expected place
// counts the drift of both.
TEST_P(LineMove, DriftsTakesTheParallaxAndWrapsOnce)
{
    // The frame length has to be set before startScene, because the line's first frame already
    // runs in there. The camera height changes after it, so the whole climb falls into the single
    // tick that follows.
    const MoveCase& c = GetParam();
    Game g;
    g.platform.setFrameSeconds(0.1f);
    g.startScene(lineScene(c.start, c.speed));
    CameraController::CameraController_cam_y = c.climb;
    g.tick();
    const engine::Vec3 p = g.obj("Line").localPosition();
    EXPECT_NEAR(p.x, c.after.x, 1e-4f);
    EXPECT_NEAR(p.y, c.after.y, 1e-4f);
    // Depth is compared exactly, since neither drift, parallax nor a wrap may touch it.
    EXPECT_EQ(p.z, 18.0f);
}

// Parallax is 0.7 of the camera's climb, downward, and applies when the line has a vertical speed:
// a drop of 2 gives +1.4, less 0.2 of drift. The field reaches 9 up and down and 4.5 to each side,
// and a wrap shifts by the full span of 18 or 9, so 8.85 + 0.2 = 9.05 becomes -8.95. Standing
// exactly on an edge is still inside.
INSTANTIATE_TEST_SUITE_P(
    BackLine, LineMove,
    testing::Values(
        MoveCase{"no drift stands still and takes no parallax", {1.0f, 2.0f}, {0.0f, 0.0f}, 1.0f, {1.0f, 2.0f}},
        MoveCase{"sideways drift only takes no parallax", {1.0f, 2.0f}, {5.0f, 0.0f}, 1.0f, {1.2f, 2.0f}},
        MoveCase{
            "a climb of 1 moves it down 0.7 besides its drift", {0.0f, 0.0f}, {0.0f, 5.0f}, 1.0f, {0.0f, 0.2f - 0.7f}},
        MoveCase{"a drop moves it up", {0.0f, 0.0f}, {0.0f, -5.0f}, -2.0f, {0.0f, -0.2f + 1.4f}},
        MoveCase{"past the top it comes in at the bottom", {0.0f, 8.85f}, {0.0f, 5.0f}, 0.0f, {0.0f, 9.05f - 18.0f}},
        MoveCase{"past the bottom it comes in at the top", {0.0f, -8.85f}, {0.0f, -5.0f}, 0.0f, {0.0f, -9.05f + 18.0f}},
        MoveCase{
            "past the right edge it comes in at the left", {4.35f, 0.0f}, {5.0f, 0.0f}, 0.0f, {4.55f - 9.0f, 0.0f}},
        MoveCase{
            "past the left edge it comes in at the right", {-4.35f, 0.0f}, {-5.0f, 0.0f}, 0.0f, {-4.55f + 9.0f, 0.0f}},
        MoveCase{"exactly on the top edge it stays", {0.0f, 9.0f}, {5.0f, 0.0f}, 0.0f, {0.2f, 9.0f}},
        MoveCase{"exactly on the right edge it stays", {4.5f, 0.0f}, {0.0f, 0.0f}, 0.0f, {4.5f, 0.0f}}),
    gametest::caseName<MoveCase>);

// A frame wraps at most once, so a line thrown far outside needs several: 0 - 28 + 18 = -10, then
// -10 + 18 = 8, which is inside and stays.
TEST(BackLine, AJumpOfMoreThanASpanComesBackOverSeveralFrames)
{
    Game g;
    g.platform.setFrameSeconds(0.1f);
    // The tiny vertical speed is there to switch the parallax on. Its drift of 0.00002 a frame
    // disappears in the tolerance of 0.001.
    g.startScene(lineScene({0.0f, 0.0f}, {0.0f, 0.001f}));
    // The height stays at 40 for the later ticks. Parallax follows the change of the height and
    // not its value, so just the first tick moves the line by it.
    CameraController::CameraController_cam_y = 40.0f; // 28 down in one frame
    g.tick();
    EXPECT_NEAR(g.obj("Line").localPosition().y, -28.0f + 18.0f, 1e-3f) << "one span per frame, still outside";
    g.tick();
    EXPECT_NEAR(g.obj("Line").localPosition().y, -10.0f + 18.0f, 1e-3f);
    g.tick();
    EXPECT_NEAR(g.obj("Line").localPosition().y, 8.0f, 1e-3f) << "inside: no more wraps";
}

TEST(BackLine, StandsStillWhileTheGameIsPaused)
{
    Game g;
    g.startScene(lineScene({0.5f, 0.5f}, {3.0f, 2.0f}));
    g.runtime->setTimeScale(0.0f);
    // The reference place is read after startScene, whose first frame has already drifted the
    // line. From there a time scale of 0 must hold it exactly, hence the comparisons without
    // tolerance.
    const engine::Vec3 p = g.obj("Line").localPosition();
    g.tick(20);
    EXPECT_EQ(g.obj("Line").localPosition().x, p.x);
    EXPECT_EQ(g.obj("Line").localPosition().y, p.y);
}

namespace {

// A tint of 0 and a tint of -1 both leave red, green and blue as in the scene. They differ in
// alpha: with 0 the material is written and alpha becomes 1, with -1 it keeps the scene's 0.5.
struct ColourCase {
    const char* what;
    int mode;     // stored colour mode
    int index;    // the level's colour number
    float top;    // the level's finish height
    float camera; // the published camera height
    float tint;   // the tint's weight in the expected colour; -1: the material is never written
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.what;
}

class LineColour : public testing::TestWithParam<ColourCase> {};

} // namespace

TEST_P(LineColour, FollowsTheColourMode)
{
    const ColourCase& c = GetParam();
    Game g;
    // The stored mode and the published level values go in before startScene, so that the line's
    // first frame already works with them.
    g.store.set(keys::colorOn, c.mode);
    GamePole::block_color = c.index;
    block_finish::level_ymax = c.top;
    CameraController::CameraController_cam_y = c.camera;
    g.startScene(lineScene({0.0f, 0.0f}, {0.0f, 0.0f}));
    g.tick();
    const engine::Color got = g.obj("Line").drawable().color;
    const engine::Color scene{0.2f, 0.4f, 0.6f, 0.5f};
    if (c.tint < 0.0f) {
        EXPECT_EQ(got.r, scene.r);
        EXPECT_EQ(got.g, scene.g);
        EXPECT_EQ(got.b, scene.b);
        EXPECT_EQ(got.a, scene.a);
        return;
    }
    const float* p = levelPalette::colors[c.index];
    // The tint keeps 13% of the palette colour and fills up with white: a component of 0 gives
    // 0.87, a component of 1 gives 1. The expected colour then mixes scene and tint by weight, so
    // at 0.25 red is 0.2 * 0.75 plus a quarter of the tint's red.
    const float tint[3] = {0.13f * p[0] + 0.87f, 0.13f * p[1] + 0.87f, 0.13f * p[2] + 0.87f};
    EXPECT_NEAR(got.r, scene.r * (1.0f - c.tint) + tint[0] * c.tint, 1e-5f);
    EXPECT_NEAR(got.g, scene.g * (1.0f - c.tint) + tint[1] * c.tint, 1e-5f);
    EXPECT_NEAR(got.b, scene.b * (1.0f - c.tint) + tint[2] * c.tint, 1e-5f);
    EXPECT_EQ(got.a, 1.0f);
}

// In mode 2 the weight is camera height over finish height, 10 / 40 = 0.25, with the camera
// counted as at least 0.1 and the result capped at 1. A finish at 0 gives the full tint and one
// below 0 gives none, although the material is still written.
INSTANTIATE_TEST_SUITE_P(
    BackLine, LineColour,
    testing::Values(ColourCase{"grey keeps the scene colour", 0, 4, 40.0f, 20.0f, -1.0f},
                    ColourCase{"colour shows the tint", 1, 4, 40.0f, 0.0f, 1.0f},
                    ColourCase{"colour number 0 tints grey", 1, 0, 40.0f, 0.0f, 1.0f},
                    ColourCase{"auto a quarter of the way up", 2, 4, 40.0f, 10.0f, 0.25f},
                    ColourCase{"auto at the bottom counts the camera as 0.1", 2, 4, 40.0f, 0.0f, 0.1f / 40.0f},
                    ColourCase{"auto below the bottom as well", 2, 4, 40.0f, -3.0f, 0.1f / 40.0f},
                    ColourCase{"auto at the top", 2, 4, 40.0f, 40.0f, 1.0f},
                    ColourCase{"auto above the top", 2, 4, 40.0f, 55.0f, 1.0f},
                    ColourCase{"auto with a top at 0 shows the tint", 2, 4, 0.0f, 5.0f, 1.0f},
                    ColourCase{"auto with a top below 0 shows the scene colour", 2, 4, -5.0f, 5.0f, 0.0f},
                    ColourCase{"a mode above 2 colours like mode 1", 3, 6, 40.0f, 10.0f, 1.0f}),
    gametest::caseName<ColourCase>);

// The tint is the blocks' own colour for the level, toward white: the two
// palettes must agree.
TEST(BackLine, TheTintIsTheBlocksColourTowardWhite)
{
    // Number 0 is not compared here; LineColour has a case of its own for it.
    for (int index = 1; index < levelPalette::kCount; ++index) {
        SCOPED_TRACE(index);
        Game g;
        // Mode 1 gives the tint its full weight, and with block_multi off the block takes the
        // level's colour instead of a mixed one. Its single touch matters too: blocks with 0 or 3
        // touches are darkened, which would spoil the comparison.
        g.store.set(keys::colorOn, 1);
        GamePole::block_color = index;
        GamePole::block_multi = false;
        g.startScene(R"({"objects": [
            {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
            {"name": "Line", "sprite": {"shape": "rect"}, "behaviours": {"Fon_line": {"line_speed": [0, 0]}}},
            {"prefab": "block", "name": "Block", "behaviours": {"block": {"bell_destroy": 1}}}]})");
        g.tick();
        const engine::Color line = g.obj("Line").drawable().color;
        const engine::Color block = g.obj("Block").drawable().color;
        EXPECT_NEAR(line.r, 0.13f * block.r + 0.87f, 1e-5f);
        EXPECT_NEAR(line.g, 0.13f * block.g + 0.87f, 1e-5f);
        EXPECT_NEAR(line.b, 0.13f * block.b + 0.87f, 1e-5f);
    }
}

TEST(BackLine, TheSpeedIsReadAsTwoOrThreeNumbers)
{
    struct Case {
        const char* speed;
        const char* read; // as tools read the field back; empty: the scene is refused
    };
    // Two numbers get a z of 0 and three are taken as they are. One number, four numbers, a bare
    // number or a string among them make the scene fail to load.
    const Case cases[] = {
        {"[1, 2]", "[1.0,2.0,0.0]"}, {"[1, 2, 3]", "[1.0,2.0,3.0]"}, {"[1]", ""}, {"[1, 2, 3, 4]", ""}, {"3", ""},
        {"[1, \"up\"]", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Game g;
        const std::string scene = std::string(R"({"objects": [{"name": "Line", "sprite": {"shape": "rect"},
            "behaviours": {"Fon_line": {"line_speed": )") +
                                  c.speed + "}}}]}";
        if (std::string(c.read).empty()) {
            EXPECT_THROW(g.startScene(scene), std::runtime_error);
            continue;
        }
        ASSERT_NO_THROW(g.startScene(scene));
        // The value is read back through the field registry, which also checks that the getter
        // returns all three components.
        const engine::FieldInfo& field = g.registry.find("Fon_line")->fields.at("line_speed");
        EXPECT_EQ(field.get(g.behaviour<Fon_line>("Line")).dump(), c.read);
    }
}

// Loads a real level and checks the depth order, where a greater z lies further back: ball and
// blocks, then the lines, then the backdrop. Each line must be a grandchild of the camera, so that
// its local position is relative to the view.
TEST(BackLine, EveryLevelHasItsLinesBehindTheField)
{
    gametest::LevelGame g;
    g.enter(1);
    int lines = 0;
    for (const engine::Object* o : g.runtime->objects()) {
        if (o->find<Fon_line>() == nullptr) {
            continue;
        }
        ++lines;
        EXPECT_EQ(o->parent()->parent(), &g.obj("Camera")) << o->name() << " hangs under the camera";
        EXPECT_GT(o->position().z, g.obj("Ball").position().z) << o->name() << " behind the ball";
        EXPECT_GT(o->position().z, g.obj("BL").position().z) << o->name() << " behind the blocks";
        EXPECT_LT(o->position().z, g.obj("Backdrop").position().z) << o->name() << " before the backdrop";
    }
    // Without a minimum count the loop would pass in a level that has no lines at all.
    EXPECT_GE(lines, 6);
}
