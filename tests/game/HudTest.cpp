/*
 * Checks the display over a running level: where the panel and the edge decorations sit for a
 * given view height, what the three labels read, and how the countdown bar shows and shrinks. Most
 * tests load one small scene, write the inputs straight into the camera or into static fields of
 * the level classes, and tick once so that the behaviours pick them up. One test enters a level
 * instead, where the view's height follows from the screen. The static fields are shared, so each
 * label case writes all its counters before the tick.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameFixture.h"
#include "LevelGame.h"
#include "level/GamePole.h"
#include "level/InfPanel.h"
#include "level/PauseMenu.h"
#include "level/Star_save.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::Game;
using gametest::LevelGame;

namespace {

// A camera without its controller, so a test sets the view's half-height
// itself, with the panel, two edge decorations and the HUD labels under it.
const char* const kHudScene = R"({"objects": [
    {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 4.6}, "children": [
        {"name": "Panel", "position": [0.3, 4.0, 5], "behaviours": {"InfPanel": {}}},
        {"name": "Top", "position": [0.1, 4.1, 6], "behaviours": {"level_gradient": {"up_down": false}}},
        {"name": "Bottom", "position": [0.2, -4.0, 6], "behaviours": {"level_gradient": {"up_down": true}}},
        {"name": "Level", "text": {"text": ""}, "behaviours": {"inf_level": {}}},
        {"name": "Stars", "text": {"text": ""}, "behaviours": {"inf_star": {}}},
        {"name": "Saves", "text": {"text": ""}, "behaviours": {"inf_kit": {}}},
        {"name": "Bar", "scale": [2, 0.5], "sprite": {"shape": "rect"}, "color": "#336699",
         "behaviours": {"inf_start": {}}}
    ]}
]})";

// A view half-height and the local heights expected from it: panel = h - 0.6 but at most 7, out =
// 0.8 - panel, top = h - 0.5, bottom = 0.6 - h. For h = 8 the panel would be 7.4, is held at 7.0,
// and out becomes 0.8 - 7.0 = -6.2.
struct PlaceCase {
    float h;
    float panel;
    float out;
    float top;
    float bottom;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// PlaceCase. Without it a failing case is printed as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << "h " << c.h;
}

class PanelPlace : public testing::TestWithParam<PlaceCase> {};

} // namespace

TEST_P(PanelPlace, KeepsItsDistanceFromTheEdgeUpToTheCap)
{
    const PlaceCase& c = GetParam();
    Game g;
    g.startScene(kHudScene);
    // Replaces the scene's 4.6 after the start, so the tick must follow a changed view and not
    // keep the heights of the first one.
    g.obj("Camera").camera()->halfHeight = c.h;
    g.tick();
    const engine::Vec3 p = g.obj("Panel").localPosition();
    EXPECT_NEAR(p.y, c.panel, 1e-5f);
    // Compared exactly: following the view may change y, while x and z keep the scene's values.
    EXPECT_EQ(p.x, 0.3f);
    EXPECT_EQ(p.z, 5.0f);
    EXPECT_NEAR(InfPanel::panel_y_targ, c.panel, 1e-5f);
    EXPECT_NEAR(InfPanel::panel_y_out, c.out, 1e-5f);
    EXPECT_NEAR(g.obj("Top").localPosition().y, c.top, 1e-5f);
    EXPECT_NEAR(g.obj("Bottom").localPosition().y, c.bottom, 1e-5f);
    EXPECT_EQ(g.obj("Bottom").localPosition().x, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Hud, PanelPlace,
                         testing::Values(PlaceCase{5.0f, 4.4f, -3.6f, 4.5f, -4.4f},
                                         PlaceCase{4.6f, 4.0f, -3.2f, 4.1f, -4.0f},
                                         // The panel stops at 7.0; the decorations have no cap.
                                         PlaceCase{8.0f, 7.0f, -6.2f, 7.5f, -7.4f}));

TEST(PanelPlace, InALevelItFollowsTheSizeTheCameraGivesTheView)
{
    struct Case {
        float w, h;
        int frame;
        float halfHeight;
    };
    // The half-height is 2.5 times height over width, and frame 1 adds a fifth: 1080 x 1920 gives
    // 4.44, then 5.33. For 1536 x 2048 that formula would give 3.33, but 5.0 is expected.
    const Case cases[] = {
        {1080, 1920, 0, 2.5f * 1920.0f / 1080.0f},
        {1080, 1920, 1, 2.5f * 1920.0f / 1080.0f * 1.2f},
        {1080, 2340, 0, 2.5f * 2340.0f / 1080.0f},
        {1536, 2048, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " frame " + std::to_string(c.frame));
        LevelGame g;
        // The screen size and the stored frame have to be set before enter(), as the level's
        // camera is sized from them.
        g.platform.setScreenSize({c.w, c.h});
        g.store.set(keys::screen, c.frame);
        g.enter(1);
        g.tick();
        EXPECT_NEAR(g.obj("Camera").camera()->halfHeight, c.halfHeight, 1e-5f);
        // No cap is needed here: the tallest case, 1080 x 2340, has a half-height of 5.42 and so a
        // panel at 4.82, well under 7.
        const float panel = c.halfHeight - 0.6f;
        EXPECT_NEAR(g.obj("InfPanel").localPosition().y, panel, 1e-5f);
        EXPECT_NEAR(InfPanel::panel_y_out, 0.8f - panel, 1e-5f);
        // The catcher sits 0.65 below the drag line, above the view's lower edge.
        EXPECT_NEAR(g.obj("StarSave").localPosition().y, 0.8f - panel - 0.65f, 1e-5f);
        // With the formulas above the catcher is at 0.75 - halfHeight, so it stays 0.75 above the
        // lower edge on each of these screens.
        EXPECT_GT(g.obj("StarSave").localPosition().y, -c.halfHeight);
    }
}

namespace {

// The star text is stars/target, with the credits in brackets when above zero. The save text joins
// carried and collected with a plus when both are above zero, shows the one that is, or else 0; a
// reserve above zero follows in brackets. Carried 3, collected 4 and reserve 12 read "3+4(12)".
struct LabelCase {
    const char* what;
    int level;
    int stars, target, starCredits;
    int carried, collected, reserve;
    const char* levelText;
    const char* starText;
    const char* kitText;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.what;
}

class HudLabels : public testing::TestWithParam<LabelCase> {};

} // namespace

TEST_P(HudLabels, ReadTheLevelStateEveryFrame)
{
    const LabelCase& c = GetParam();
    Game g;
    g.startScene(kHudScene);
    // Written after the scene has started, so that nothing the start does to these counters can
    // reach the labels.
    bell::level_text = c.level;
    bell::star_n_all = c.stars;
    GamePole::star_level_max = c.target;
    Star_save::star_bay_n = c.starCredits;
    bell::kit_bay_3 = c.carried;
    bell::kit_n = c.collected;
    bell::kit_bay_n = c.reserve;
    g.tick();
    EXPECT_EQ(g.obj("Level").drawable().text.text, c.levelText);
    EXPECT_EQ(g.obj("Stars").drawable().text.text, c.starText);
    EXPECT_EQ(g.obj("Saves").drawable().text.text, c.kitText);
}

INSTANTIATE_TEST_SUITE_P(
    Hud, HudLabels,
    testing::Values(LabelCase{"no credits nothing at hand", 12, 4, 10, 0, 0, 0, 0, "L.12", "4/10", "0"},
                    LabelCase{"star credits", 1, 4, 10, 3, 3, 0, 2, "L.1", "4/10(3)", "3(2)"},
                    LabelCase{"negative credits show no brackets", 30, 0, 5, -2, -1, 0, 0, "L.30", "0/5", "0"},
                    LabelCase{"carried and collected", 7, 10, 10, 1, 2, 1, 0, "L.7", "10/10(1)", "2+1"},
                    LabelCase{"collected only, a reserve", 7, 0, 3, 0, 0, 2, 4, "L.7", "0/3", "2(4)"},
                    LabelCase{"reserve only", 7, 0, 3, 0, 0, 0, 5, "L.7", "0/3", "0(5)"},
                    LabelCase{"all three", 100, 12, 1000, 25, 3, 4, 12, "L.100", "12/1000(25)", "3+4(12)"}),
    gametest::caseName<LabelCase>);

TEST(HudCountdown, ShowsWhilePausedShrinksWithTheCountdownAndHides)
{
    Game g;
    g.startScene(kHudScene);
    engine::Object& bar = g.obj("Bar");
    EXPECT_EQ(bar.drawable().color.a, 0.0f) << "hidden while the game runs";
    // Hiding works through alpha alone: the red of the scene's colour, 0x33 / 255 = 0.2, is still
    // there.
    EXPECT_EQ(bar.drawable().color.r, 0x33 / 255.0f);

    PauseMenu::start_line = 1.0f;
    g.tick();
    EXPECT_EQ(bar.drawable().color.a, 1.0f);
    EXPECT_EQ(bar.localScale().x, 2.0f);
    EXPECT_EQ(bar.localScale().y, 0.5f);

    // The width is the scene's 2 times the countdown, 2 * 0.5 = 1.0; the height does not take
    // part.
    PauseMenu::start_line = 0.5f;
    g.tick();
    EXPECT_EQ(bar.localScale().x, 1.0f) << "half its first width";
    EXPECT_EQ(bar.localScale().y, 0.5f);
    bar.drawable().color.a = 0.7f; // written only as the bar appears or goes
    g.tick();
    EXPECT_EQ(bar.drawable().color.a, 0.7f);

    // At zero the bar goes by its alpha and is not shrunk to nothing.
    PauseMenu::start_line = 0.0f;
    g.tick();
    EXPECT_EQ(bar.drawable().color.a, 0.0f);
    EXPECT_EQ(bar.localScale().x, 1.0f) << "keeps its last scale";
    EXPECT_EQ(bar.drawable().color.b, 0x99 / 255.0f);
}
