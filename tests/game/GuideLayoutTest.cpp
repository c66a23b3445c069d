// The hint's and the close's captions fit their space in every label
// language at 360 x 800 and 1080 x 2400: inside the view, the hint below the
// ball and above the star catcher, the close's caption inside its plate.
// Widths are the layout tests' estimate, a little above the real font's.
#include <gtest/gtest.h>

#include <string>

#include "LevelGame.h"
#include "engine/Camera.h"
#include "level/level_hint.h"
#include "tests/common/LayoutEstimate.h"

using gametest::LevelGame;
using layout::bounds;
using layout::Box;

namespace {

// Both have the same proportions, 800 / 360 = 2400 / 1080, so the two runs differ in pixels and
// not in shape.
const engine::Vec2 kScreens[] = {{360, 800}, {1080, 2400}};
const char* const kLanguages[] = {"en", "ru", "es", "pt", "fr", "it", "de"};
constexpr float kMargin = 0.1f; // world units kept clear of the view's sides

struct GuideGame : LevelGame {
    // Screen, language and the extra file are in place before enter() builds the level. The waits
    // use EXPECT because ASSERT returns from its function, which a constructor does not allow; a
    // failed wait is reported and the test goes on.
    GuideGame(engine::Vec2 screen, const char* lang)
    {
        platform.setScreenSize(screen);
        platform.setLanguage(lang);
        platform.addFile("bare_level.json", gametest::bareLevel(R"({"prefab": "level_outcome"})"));
        enter(1);
        EXPECT_TRUE(waitForPlay());
        EXPECT_TRUE(waitForGates());
    }
    // Checks the sides only; each test compares heights itself.
    void expectInsideView(const char* name) const
    {
        const engine::View v = runtime->view();
        const Box b = bounds(obj(name));
        EXPECT_GE(b.left, v.center.x - v.halfWidth() + kMargin) << name;
        EXPECT_LE(b.right, v.center.x + v.halfWidth() - kMargin) << name;
        // An empty caption would fit anywhere, so a text object must also hold some text. Objects
        // without text, such as a sprite, pass this line.
        EXPECT_TRUE(!obj(name).drawable().isText() || !obj(name).drawable().text.text.empty()) << name;
    }
};

} // namespace

TEST(GuideLayout, TheHintCaptionFitsBelowTheBallAboveTheCatcher)
{
    for (const engine::Vec2 screen : kScreens) {
        for (const char* lang : kLanguages) {
            SCOPED_TRACE(std::string(lang) + " at " + std::to_string(static_cast<int>(screen.x)));
            GuideGame g(screen, lang);
            // Measured only at full alpha, reached within 60 ticks. A failure here ends the whole
            // test, so the remaining languages and screens are not tried.
            ASSERT_TRUE(g.tickUntil([&] { return g.behaviour<level_hint>("Hint").alpha() == 1.0f; }, 60));
            g.expectInsideView("HintCaption");
            const float camY = g.obj("Camera").position().y;
            const Box caption = bounds(g.obj("HintCaption"));
            // World y grows upwards, so "below" means a smaller y: the caption's top edge must lie
            // more than 0.5 under the camera's height.
            EXPECT_LT(caption.top, camY - 0.5f) << "clear of the ball's row";
            EXPECT_GT(caption.bottom, bounds(g.obj("StarSave")).top) << "clear of the catcher";
            EXPECT_LT(bounds(g.obj("HintFinger")).top, camY - 0.3f);
        }
    }
}

TEST(GuideLayout, TheCloseCaptionsFitTheirPlate)
{
    for (const engine::Vec2 screen : kScreens) {
        for (const char* lang : kLanguages) {
            for (const bool win : {false, true}) {
                SCOPED_TRACE(std::string(lang) + (win ? " won at " : " lost at ") +
                             std::to_string(static_cast<int>(screen.x)));
                GuideGame g(screen, lang);
                if (win) {
                    g.winLevel();
                } else {
                    g.loseBall();
                }
                // Both endings get the same 20 ticks before anything is measured.
                g.tick(20);
                g.expectInsideView("OutcomeCaption");
                g.expectInsideView("LossMark");
                const Box caption = bounds(g.obj("OutcomeCaption"));
                const Box plate = bounds(g.obj("OutcomePlate"));
                // Sideways the caption keeps 0.1 clear of the plate; above and below it may touch
                // the plate's edge.
                EXPECT_GE(caption.left, plate.left + kMargin);
                EXPECT_LE(caption.right, plate.right - kMargin);
                EXPECT_GE(caption.bottom, plate.bottom);
                EXPECT_LE(caption.top, plate.top);
            }
        }
    }
}
