/*
 * Checks a block's colour, the push when the ball touches it, and how it breaks, falls and
 * disappears. A scene is built from JSON with a camera, a GamePole that publishes the level
 * colour, a finish that gives the height for automatic brightness, and the blocks themselves.
 * Colours can be read as soon as the scene has started; movement needs a touch followed by ticks
 * of 0.02 s. A touch combines the shared ball direction with a contact handed straight to the
 * block, so most tests need no ball.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "GameFixture.h"
#include "level/block.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

// The palette as the level designer sees it, by colour number.
const engine::Color kPalette[8] = {
    {0, 0, 0, 1},
    {0.03246468f, 0.6784314f, 0.007843127f, 1},
    {0.6690993f, 0.6792453f, 0.009611944f, 1},
    {0.007843127f, 0.6648791f, 0.6784314f, 1},
    {0.007843127f, 0.08335766f, 0.6784314f, 1},
    {0.4727797f, 0.007843127f, 0.6784314f, 1},
    {0.6784314f, 0.0902192f, 0.007843127f, 1},
    {0.6784314f, 0.007843127f, 0.2206824f, 1},
};

// The defaults describe a plain level: colour mode 1, palette entry 1, no mixing, and a finish
// height that plays no part outside mode 2.
struct Level {
    int colorMode = 1;
    int color = 1;
    bool multi = false;
    float finishY = 20.0f;
};

// The fields text is pasted as it is between the braces of the block behaviour, so it must hold
// JSON members without outer braces.
std::string blockObject(const std::string& name, float x, float y, const std::string& fields)
{
    return R"({"name": ")" + name + R"(", "tag": "block", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(], "sprite": {"shape": "rect", "size": [0.5, 1]}, "shape": {"box": [0.5, 1]},
        "behaviours": {"block": {)" +
           fields + "}}}";
}

// Each block gets its own leading comma, so an empty list still gives valid JSON. The extra text
// goes in after the blocks unchanged and therefore has to begin with a comma itself.
struct BlockGame : Game {
    BlockGame(const Level& level, const std::vector<std::string>& blocks, const std::string& extra = "")
    {
        // The mode has to be stored before the scene starts, because blocks pick their colour then
        // and the colour tests read it without a tick.
        store.set(keys::colorOn, level.colorMode);
        std::string json = R"({"objects": [
            {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
            {"name": "GamePole", "behaviours": {"GamePole": {"star_level_max_in": 100, "block_color_in": )" +
                           std::to_string(level.color) + R"(, "block_multi_in": )" + (level.multi ? "true" : "false") +
                           R"(}}},
            {"name": "Finish", "position": [0, )" +
                           std::to_string(level.finishY) + R"(],
             "behaviours": {"block_finish": {}}})";
        for (const std::string& b : blocks) {
            json += ",\n" + b;
        }
        json += extra + "]}";
        startScene(json);
    }

    engine::Color color(const std::string& name) const { return obj(name).drawable().color; }
    float x(const std::string& name) const { return obj(name).position().x; }
    void touch(const std::string& name, bool ballRight) const
    {
        // The block reads the ball's direction from this shared flag to choose its push, so the
        // flag is set ahead of the contact.
        bell::bell_direct = ballRight;
        behaviour<block>(name).onContact(obj("Camera"), "bell");
    }
};

// The scale darkens red, green and blue but not alpha, which shows the touches left and is
// compared separately.
void expectColor(const engine::Color& c, const engine::Color& rgb, float scale, float alpha)
{
    EXPECT_NEAR(c.r, rgb.r * scale, 1e-6f);
    EXPECT_NEAR(c.g, rgb.g * scale, 1e-6f);
    EXPECT_NEAR(c.b, rgb.b * scale, 1e-6f);
    EXPECT_NEAR(c.a, alpha, 1e-6f);
}

// A touch count of 0 means the block never breaks. Such blocks are darkened to 0.6 and blocks with
// three touches to 0.8, while one or two touches leave the colour alone; scale is this factor
// times the brightness from the height.
struct ColourCase {
    const char* what;
    Level level;
    int touches; // bell_destroy
    float y;
    int colour;  // expected palette entry
    float scale; // brightness times the touch-count factor
    float alpha;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.what;
}

class BlockColour : public testing::TestWithParam<ColourCase> {};

} // namespace

TEST_P(BlockColour, FromModeLevelColourHeightAndTouches)
{
    const ColourCase& c = GetParam();
    BlockGame g(c.level, {blockObject("B", 1.0f, c.y, "\"bell_destroy\": " + std::to_string(c.touches))});
    SCOPED_TRACE(c.what);
    expectColor(g.color("B"), kPalette[c.colour], c.scale, c.alpha);
}

// Mode 2 takes block height over finish height as brightness: 30 / 60 = 0.5 and 3 / 4 = 0.75, kept
// between 0 and 1. A low block under a high finish is the exception, as 3 under 60 comes out fully
// black and not 0.05. A finish at 0 counts as 0.1, so 0.05 gives 0.5, and one below 0 gives full
// brightness.
INSTANTIATE_TEST_SUITE_P(
    Block, BlockColour,
    testing::Values(ColourCase{"never breaks", {1, 1, false, 20}, 0, 0, 1, 0.6f, 0.95f},
                    ColourCase{"one touch", {1, 1, false, 20}, 1, 0, 1, 1.0f, 0.4f},
                    ColourCase{"two touches", {1, 1, false, 20}, 2, 0, 1, 1.0f, 0.65f},
                    ColourCase{"three touches", {1, 6, false, 20}, 3, 0, 6, 0.8f, 0.8f},
                    ColourCase{"grey mode", {0, 5, false, 20}, 2, 0, 0, 1.0f, 0.65f},
                    ColourCase{"negative mode is grey", {-1, 5, true, 20}, 0, 0, 0, 1.0f, 0.95f},
                    ColourCase{"level colour 0 is black", {1, 0, false, 20}, 1, 0, 0, 1.0f, 0.4f},
                    ColourCase{"mode past 2 is plain colour", {7, 4, false, 20}, 1, 0, 4, 1.0f, 0.4f},
                    ColourCase{"auto: low block under a high finish is black", {2, 2, false, 60}, 1, 3, 2, 0.0f, 0.4f},
                    ColourCase{"auto: halfway", {2, 2, false, 60}, 1, 30, 2, 0.5f, 0.4f},
                    ColourCase{"auto: above the finish", {2, 2, false, 60}, 1, 70, 2, 1.0f, 0.4f},
                    ColourCase{"auto: low finish", {2, 2, false, 4}, 1, 3, 2, 0.75f, 0.4f},
                    ColourCase{"auto: finish at 0 counts as 0.1", {2, 2, false, 0}, 1, 0.05f, 2, 0.5f, 0.4f},
                    ColourCase{"auto: finish below 0", {2, 2, false, -3}, 1, 3, 2, 1.0f, 0.4f},
                    ColourCase{"auto: block below 0", {2, 7, false, 4}, 0, -2, 7, 0.0f, 0.95f}),
    gametest::caseName<ColourCase>);

// Mode 1 and one touch give a scale of 1, so each colour must equal a palette entry exactly and
// can be looked up by comparison. Entry 0 is left out of the search, so a black block fails the
// test.
TEST(BlockColour, MultiColourLevelsMixTheLevelColourWithPaletteColours)
{
    std::vector<std::string> blocks;
    for (int i = 0; i < 60; ++i) {
        blocks.push_back(blockObject("B" + std::to_string(i), 0.0f, static_cast<float>(i), "\"bell_destroy\": 1"));
    }
    BlockGame g({1, 3, true, 20}, blocks);
    std::set<int> seen;
    int level = 0;
    for (int i = 0; i < 60; ++i) {
        const engine::Color c = g.color("B" + std::to_string(i));
        int found = -1;
        for (int n = 1; n <= 7; ++n) {
            if (c.r == kPalette[n].r && c.g == kPalette[n].g && c.b == kPalette[n].b) {
                found = n;
            }
        }
        ASSERT_NE(found, -1) << "block " << i << " is not a palette colour";
        seen.insert(found);
        level += found == 3 ? 1 : 0;
    }
    // A share of 60% would be 36 of the 60 blocks; the limit of 30 leaves room for chance.
    EXPECT_GE(level, 30) << "the level colour comes at least 60% of the time";
    EXPECT_GE(seen.size(), 4u);
}

// A push moves 0.018 a frame. The third frame reaches 0.054, past the 0.05 mark, and takes the
// first step back at once, so it ends at 0.036 like the second one. The fifth frame is home again.
// The block has bell_destroy 0, so it returns and does not fall.
TEST(BlockPush, ThreeFramesOutThreeBackAtTheFramesOf002)
{
    BlockGame g({1, 1, false, 20}, {blockObject("B", 1.0f, 0.0f, "\"bell_destroy\": 0")});
    g.touch("B", false); // the ball was moving left: pushed left
    std::vector<float> xs;
    std::vector<float> alphas;
    for (int i = 0; i < 6; ++i) {
        g.tick();
        xs.push_back(g.x("B"));
        alphas.push_back(g.color("B").a);
    }
    // The 0.05 mark is passed in the third frame (0.054); the return starts in that frame.
    const std::vector<float> expected = {0.982f, 0.964f, 0.964f, 0.982f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_NEAR(xs[i], expected[i], 1e-5f) << "frame " << i + 1;
    }
    // Compared exactly: steps of 0.018 would leave a rounding error that could add up over many
    // touches, so the block must be set to its stored place.
    EXPECT_EQ(xs[4], 1.0f) << "snapped back to its place";
    // A block on the move is drawn at 0.85 of its alpha, 0.95 * 0.85 = 0.8075, and gets the full
    // value back in the frame it arrives.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(alphas[i], 0.95f * 0.85f, 1e-6f);
    }
    EXPECT_NEAR(alphas[4], 0.95f, 1e-6f);
}

// The list needs one alpha for each touch, because the test indexes it by the touches already
// taken.
struct CountdownCase {
    int touches;
    std::vector<float> alphas; // before the first touch, then after each return
};

void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << c.touches << " touches";
}

class BlockBreaking : public testing::TestWithParam<CountdownCase> {};

TEST_P(BlockBreaking, AlphaShowsTouchesLeftAndTheLastTouchBreaks)
{
    const CountdownCase& c = GetParam();
    BlockGame g({1, 2, false, 20}, {blockObject("B", 1.0f, 0.0f, "\"bell_destroy\": " + std::to_string(c.touches))});
    for (int t = 0; t < c.touches; ++t) {
        EXPECT_NEAR(g.color("B").a, c.alphas[t], 1e-6f) << "touches taken " << t;
        ASSERT_TRUE(g.obj("B").shapeEnabled());
        g.touch("B", true);
        // Eight frames cover the push and the return, which take five, so the next touch meets a
        // block at rest.
        g.tick(8);
    }
    EXPECT_FALSE(g.obj("B").shapeEnabled()) << "broken";
    EXPECT_LT(g.obj("B").position().y, 0.0f) << "falling";
    // The broken block is removed 3 s after its last touch: 8 + 140 frames make 2.96 s and it
    // still exists, five more make 3.06 s and it is gone.
    g.tick(140); // 2.96 s after the breaking touch in all
    EXPECT_NE(g.runtime->find("B"), nullptr);
    g.tick(5);
    EXPECT_EQ(g.runtime->find("B"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Block, BlockBreaking,
                         testing::Values(CountdownCase{1, {0.4f}}, CountdownCase{2, {0.65f, 0.4f}},
                                         CountdownCase{3, {0.8f, 0.65f, 0.4f}}));

// By default a broken block drifts toward the centre; out_and makes it follow the ball and out_inv
// go against it. If the push points the other way than the drift, the block first slides back to
// its place.
struct FallCase {
    const char* what;
    float x;
    bool outAnd;
    bool outInv;
    bool ballRight;
    bool returns; // slides back before it falls
    int drift;    // 1 right, -1 left
};

void PrintTo(const FallCase& c, std::ostream* os)
{
    *os << c.what;
}

class BlockFall : public testing::TestWithParam<FallCase> {};

TEST_P(BlockFall, DriftsFallsAndSpinsTheWayItsFlagsSay)
{
    const FallCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::string fields = "\"bell_destroy\": 1";
    fields += c.outAnd ? ", \"out_and\": true" : "";
    fields += c.outInv ? ", \"out_inv\": true" : "";
    BlockGame g({1, 2, false, 20}, {blockObject("B", c.x, 0.0f, fields)});
    const float z = g.obj("B").position().z;
    g.touch("B", c.ballRight);
    g.tick(5);
    // Push in frames 1-3. A returning block is back in its place in frame 5
    // and drifts from there in the same frame; one that does not return
    // drifts from the end of its push in frames 3 to 5.
    const float drift = static_cast<float>(c.drift);
    // Drift runs at 1.5 a second, 0.03 a frame. After five frames a returning block has drifted
    // for one frame, while the other has its push of 0.054 plus three frames of drift, 0.144 in
    // all.
    EXPECT_NEAR(g.x("B"), c.returns ? c.x + 0.03f * drift : c.x + (0.054f + 0.09f) * drift, 1e-4f);
    // Place and rotation are taken again here, so the next second measures steady drift and spin
    // without the push.
    const float x0 = g.x("B");
    const float rot0 = g.obj("B").localRotation();
    g.tick(50); // 1 s of falling
    EXPECT_NEAR(g.x("B") - x0, 1.5f * static_cast<float>(c.drift), 1e-3f);
    // The spin is opposite in sign to the drift: 75 degrees a second, negative when the block
    // drifts right.
    EXPECT_NEAR(g.obj("B").localRotation() - rot0, -75.0f * static_cast<float>(c.drift), 1e-2f);
    EXPECT_LT(g.obj("B").position().y, -2.5f); // 6 t^2 / 2 = 3 after 1 s
    // A falling block is brought 10 forward in depth, whichever way it drifts.
    EXPECT_EQ(g.obj("B").position().z, z - 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Block, BlockFall,
                         testing::Values(FallCase{"left of centre drifts right", -1.0f, false, false, true, false, 1},
                                         FallCase{"left of centre pushed left returns first", -1.0f, false, false,
                                                  false, true, 1},
                                         FallCase{"right of centre drifts left", 1.0f, false, false, true, true, -1},
                                         FallCase{"out_and follows the ball", 1.0f, true, false, true, false, 1},
                                         FallCase{"out_inv goes against it", 1.0f, false, true, true, true, -1},
                                         FallCase{"out_inv wins over out_and", -1.0f, true, true, false, true, 1}),
                         gametest::caseName<FallCase>);

// The view ends 5 above the camera, so a block at 8 is out of sight. The touch is kept and not
// lost: once the camera moves up, the push starts from its first step of 0.018 and runs to its
// end.
TEST(BlockVisibility, OffScreenBlocksStandStillUntilSeen)
{
    BlockGame g({1, 2, false, 20}, {blockObject("B", 1.0f, 8.0f, "\"bell_destroy\": 0")});
    g.touch("B", true);
    g.tick(10);
    EXPECT_EQ(g.x("B"), 1.0f);
    g.obj("Camera").setLocalPosition({0.0f, 8.0f, -10.0f});
    g.tick(2); // seen at the end of the first tick, moves in the second
    EXPECT_NEAR(g.x("B"), 1.018f, 1e-5f);
    g.tick(10);
    EXPECT_EQ(g.x("B"), 1.0f);
}

// Here a real ball in the scene makes the contact instead of touch(). The block must know its own
// place before the push moves it; if it took that place in its first step, it could return to a
// shifted one.
TEST(BlockPush, ATouchBeforeTheFirstStepReturnsToTheBlocksOwnPlace)
{
    // The ball overlaps the block as the scene loads: the contact arrives
    // before the block has run any per-frame step.
    BlockGame g({1, 2, false, 20}, {blockObject("B", 0.3f, 0.0f, "\"bell_destroy\": 0")},
                R"(, {"name": "Ball", "tag": "bell", "shape": {"circle": 0.15}, "behaviours": {"bell": {}}})");
    g.tick(10);
    EXPECT_EQ(g.x("B"), 0.3f);
}
