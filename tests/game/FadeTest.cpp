// The fades: the ball's fade-in, the level select's cover and the finish
// screen with its winding back of progress and its two exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "LevelGame.h"
#include "menus/TopMenu.h"
#include "names/StoredKeys.h"

using gametest::Game;
using gametest::LevelGame;

// Each frame is 0.1 s here, so one frame is one step of 1/15 and the whole fade takes 1.5 s. The
// sprite is authored with an alpha of 0.9, which the fade must override by starting from clear.
TEST(BallFade, RisesByAFifteenthEachTenthOfASecondThenStops)
{
    Game g;
    g.platform.setFrameSeconds(0.1f);
    g.startScene(R"({"objects": [{"name": "Fade", "sprite": {"shape": "circle"}, "color": [0.2, 0.3, 0.4, 0.9],
                     "behaviours": {"ball_blackout": {}}}]})");
    // A reference into the live drawable: later reads see each tick's new alpha, and the write of
    // 0.3 further down lands on the object itself.
    engine::Color& c = g.obj("Fade").drawable().color;
    EXPECT_NEAR(c.a, 1.0f / 15.0f, 1e-6f) << "from clear, in its first frame";
    float last = c.a;
    // startScene has already run the first tick, so that frame is counted here.
    int frames = 1;
    while (c.a < 1.0f && frames < 30) {
        g.tick();
        ++frames;
        EXPECT_NEAR(c.a - last, 1.0f / 15.0f, 1e-5f);
        last = c.a;
    }
    // Fifteen steps of 1/15 reach 1, but the float sum can stop just short of it and take a
    // sixteenth frame.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(c.r, 0.2f) << "only the alpha changes";
    EXPECT_EQ(c.b, 0.4f);
    g.tick(); // the frame that finds the time run out writes the same alpha once more
    EXPECT_EQ(c.a, last);
    // A value the fade would not produce by itself. If alpha stayed at its final value, a fade
    // that kept rewriting it would look the same as one that had stopped.
    c.a = 0.3f;
    g.tick(10);
    EXPECT_EQ(c.a, 0.3f) << "done: writes nothing more";
}

TEST(BallFade, WaitsWhileTheGameIsPaused)
{
    Game g;
    g.startScene(
        R"({"objects": [{"name": "Fade", "sprite": {"shape": "circle"}, "behaviours": {"ball_blackout": {}}}]})");
    // With startScene's own tick this makes 11 frames of 0.02 s, about 0.15 of alpha, so the pause
    // falls in the middle of the fade. The 100 paused ticks span 2 s, enough to finish it if it
    // ignored the time scale.
    g.tick(10);
    const float a = g.obj("Fade").drawable().color.a;
    g.runtime->setTimeScale(0.0f);
    g.tick(100);
    EXPECT_EQ(g.obj("Fade").drawable().color.a, a);
}

TEST(BallFade, TheBallOfEveryLevelFadesIn)
{
    LevelGame g;
    g.enter(1);
    EXPECT_LT(g.ball().drawable().color.a, 0.05f);
    g.tick(80); // 1.6 s
    EXPECT_GE(g.ball().drawable().color.a, 1.0f);
}

TEST(LevelSelectCover, CoversTheScreenOnItsFirstFrameAndClearsOverOneAndAHalfSeconds)
{
    Game g;
    g.store.set(keys::levelFirst, 6);
    g.store.set(keys::levelOpen, 1);
    g.start();
    g.runtime->loadScene("Menu_levels");
    g.tick();
    ASSERT_EQ(g.runtime->sceneName(), "Menu_levels");
    engine::Object& cover = g.obj("Blackout");
    // 1.5 s is 75 frames of 0.02 s. One step leaves 1 - 1/75, about 0.987; the 71st frame is still
    // short of clear and the 77th is past it.
    EXPECT_GT(cover.drawable().color.a, 0.98f);
    EXPECT_LT(cover.position().z, g.obj("Grid").position().z) << "in front of the cells";
    g.tick(70);
    EXPECT_GT(cover.drawable().color.a, 0.0f);
    g.tick(6);
    EXPECT_EQ(cover.drawable().color.a, 0.0f);
    g.tick(500);
    EXPECT_EQ(cover.drawable().color.a, 0.0f);
    EXPECT_EQ(g.runtime->sceneName(), "Menu_levels") << "nothing else happens";
}

// The main menu's Play request, which only the main menu raises, answered by
// the cover: it waits for the entry fade, darkens again and loads the level.
TEST(LevelSelectCover, APlayRequestWaitsForTheEntryFadeThenDarkensAndLoadsTheCurrentLevel)
{
    LevelGame g;
    g.store.set(keys::level, gametest::kFirstLevel + 4);
    // A scene with nothing but the cover, loaded under the level select's name. No main menu is
    // there to raise the request, so the test sets the static itself.
    g.runtime->loadSceneText("Menu_levels", R"({"objects": [
        {"name": "Cover", "sprite": {"shape": "rect", "size": [16, 20]}, "color": "#000000",
         "behaviours": {"level_blackout": {}}}]})");
    g.tick(25); // 0.5 s
    TopMenu::blackout = true;
    std::vector<float> alphas;
    while (g.runtime->sceneName() == "Menu_levels" && alphas.size() < 300) {
        g.tick();
        // The tick that loads the level takes the cover away with the old scene, and obj() throws
        // for a missing object, so the name is checked again before sampling.
        if (g.runtime->sceneName() == "Menu_levels") {
            alphas.push_back(g.obj("Cover").drawable().color.a);
        }
    }
    // min_element gives the first of equal minima, so the samples before it are the clearing part:
    // 75 frames less the 25 already run is 50. The lowest sample itself counts as darkening, hence
    // 76 rather than 75.
    const auto lowest = std::min_element(alphas.begin(), alphas.end());
    const int clearing = static_cast<int>(lowest - alphas.begin());
    const int darkening = static_cast<int>(alphas.end() - lowest);
    EXPECT_NEAR(clearing, 50, 2) << "another second of clearing";
    EXPECT_LE(*lowest, 0.02f);
    EXPECT_TRUE(std::is_sorted(alphas.begin(), lowest, std::greater<float>()));
    EXPECT_TRUE(std::is_sorted(lowest, alphas.end()));
    EXPECT_NEAR(darkening, 76, 2) << "1.5 s of darkening, then the load";
    EXPECT_GE(alphas.back(), 1.0f);
    EXPECT_EQ(g.runtime->sceneIndex(), gametest::kFirstLevel + 4);
}

namespace {

// The finish screen from the real scene files.
struct FinishGame : Game {
    // Stores what the win of the last of thirty levels leaves: level 36 is 6 + 30, the finish's
    // own index, and 31 levels are open. The constructor does not tick, so a test can put a finger
    // down before the screen's first frame.
    explicit FinishGame(int rating = 0)
    {
        store.set(keys::levelFirst, 6);
        store.set(keys::levelOpen, 31);
        store.set(keys::level, 36);
        store.set(keys::ratingN, rating);
        start();
        runtime->loadScene("Finish");
    }
    float alpha() const { return obj("FinishCover").drawable().color.a; }
    bool onFinish() const { return runtime->sceneName() == "Finish"; }
    // Ticks until the screen leaves; the ticks taken, or -1.
    int ticksToLeave(int limit = 400)
    {
        // The tick in which the scene changes is counted too. On a timeout the -1 falls outside
        // the ranges the callers expect, so they fail.
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (!onFinish()) {
                return i;
            }
        }
        return -1;
    }
};

// `what` also becomes the test's name through caseName, which turns spaces into underscores, so
// the texts must stay distinct after that.
struct ExitCase {
    const char* what;
    int rating;
    const char* scene;
    int ratingAfter;
};

// GoogleTest finds this by argument type and prints the case's text in place of its raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.what;
}

class FinishExit : public testing::TestWithParam<ExitCase> {};

} // namespace

TEST_P(FinishExit, WindsProgressBackFadesInWaitsForAPressAndLeaves)
{
    const ExitCase& c = GetParam();
    FinishGame g(c.rating);
    g.tick();
    ASSERT_TRUE(g.onFinish());
    // Read from the flushed values, so the winding back must be both done and flushed within the
    // screen's first tick.
    EXPECT_EQ(g.store.flushed().at(keys::level), 6) << "Play starts from the first level again";
    EXPECT_EQ(g.store.flushed().at(keys::levelOpen), 30) << "the extra unlocked level is taken back";
    EXPECT_EQ(g.obj("FinishCover").localPosition().z, -30.0f);
    EXPECT_GT(g.alpha(), 0.97f);

    g.tick(45);
    EXPECT_GT(g.alpha(), 0.0f);
    g.tick(10);
    EXPECT_EQ(g.alpha(), 0.0f) << "clear after a second";
    g.tick(300);
    ASSERT_TRUE(g.onFinish()) << "waits for a press";

    g.platform.press({225.0f, 400.0f});
    g.tick(2);
    g.platform.release();
    // Counted from the lift: 50 frames of 0.02 s for the fade and one for the load.
    const int frames = g.ticksToLeave();
    EXPECT_NEAR(frames, 51, 2) << "a second of fading out";
    EXPECT_EQ(g.runtime->sceneName(), c.scene);
    EXPECT_EQ(g.store.get(keys::ratingN), c.ratingAfter);
    EXPECT_EQ(g.store.flushed().at(keys::ratingN), c.ratingAfter);
}

// The cases sit on both sides of 1000. Up to 999 the exit goes to the rating prompt and stores
// 999; from 1000 on it goes to the menu and leaves the value alone. 1005 shows that the test is a
// comparison, not a match with 1000.
INSTANTIATE_TEST_SUITE_P(Finish, FinishExit,
                         testing::Values(ExitCase{"never asked", 0, "Menu_Rating", 999},
                                         ExitCase{"asked once", 1, "Menu_Rating", 999},
                                         ExitCase{"asked twice", 2, "Menu_Rating", 999},
                                         ExitCase{"already from a finish", 999, "Menu_Rating", 999},
                                         ExitCase{"rated", 1000, "Menu", 1000},
                                         ExitCase{"above rated", 1005, "Menu", 1005}),
                         gametest::caseName<ExitCase>);

TEST(Finish, AFingerHeldFromTheLevelHoldsTheScreenAtClearThenLeavesOnLift)
{
    FinishGame g;
    // Pressed before the first tick, so the finger is already down when the finish screen appears.
    g.platform.press({225.0f, 400.0f});
    g.tick(250);
    EXPECT_TRUE(g.onFinish());
    EXPECT_EQ(g.alpha(), 0.0f) << "held at clear";
    g.platform.release();
    const int frames = g.ticksToLeave();
    EXPECT_NEAR(frames, 52, 2) << "the held finger counted as the press";
    EXPECT_EQ(g.runtime->sceneName(), "Menu_Rating");
}

TEST(Finish, BackDuringTheEntryFadeClearsFullyThenLeavesWithoutASecondPress)
{
    FinishGame g;
    g.tick(10);
    g.platform.pressBack();
    // Keeps the lowest alpha seen on the way. If Back cut the entry fade short, this would stay
    // well above 0 and the frame count would fall below the 92 expected.
    float lowest = 1.0f;
    int frames = 0;
    while (g.onFinish() && frames < 400) {
        g.tick();
        ++frames;
        if (g.onFinish()) {
            lowest = std::min(lowest, g.alpha());
        }
    }
    EXPECT_LE(lowest, 0.0f) << "fully clear";
    // The 0.78 s left of the entry fade, the frame that finds it run out, 1 s out, the load.
    EXPECT_NEAR(frames, 39 + 1 + 50 + 2, 3);
    EXPECT_EQ(g.runtime->sceneName(), "Menu_Rating");
}
