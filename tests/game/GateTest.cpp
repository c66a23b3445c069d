#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "LevelGame.h"
#include "level/Bort.h"
#include "level/PauseMenu.h"
#include "level/Text_Level.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::kFinishIndex;
using gametest::kFirstLevel;
using gametest::LevelGame;

namespace {

constexpr float kPlaceLeft = -2.5f; // the gates' places in the level camera prefab
constexpr float kPlaceRight = 2.5f;
constexpr float kSlide = 2.82f;
// 2.82 units at 1.5 per second in 0.02 s frames: 94 frames, give or take the rounding of the sum.
constexpr int kSlideFramesMin = 93;
constexpr int kSlideFramesMax = 95;

} // namespace

TEST(GateSlide, InOnUnscaledTimeOnceThePlayStartsPausedOrNot)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        LevelGame g;
        g.enter(1);
        EXPECT_NEAR(g.gateX("GateLeft"), kPlaceLeft - kSlide, 1e-5f);
        EXPECT_NEAR(g.gateX("GateRight"), kPlaceRight + kSlide, 1e-5f);
        EXPECT_TRUE(Bort::bort_lock);
        if (paused) {
            g.runtime->setTimeScale(0.0f);
        }
        g.tick(10);
        EXPECT_NEAR(g.gateX("GateLeft"), kPlaceLeft - kSlide, 1e-5f) << "waiting for the title";

        ASSERT_TRUE(g.waitForPlay());
        int frames = 0;
        while (Bort::bort_lock && frames < 200) {
            g.tick();
            ++frames;
        }
        // The gates step in the frame the title starts play (it runs first).
        EXPECT_GE(frames + 1, kSlideFramesMin);
        EXPECT_LE(frames + 1, kSlideFramesMax);
        EXPECT_EQ(g.gateX("GateLeft"), kPlaceLeft);
        EXPECT_EQ(g.gateX("GateRight"), kPlaceRight);
        g.tick(20);
        EXPECT_FALSE(Bort::bort_lock);
        EXPECT_EQ(g.gateX("GateLeft"), kPlaceLeft) << "resting";
    }
}

namespace {

enum class Close { Lose, Win, Restart, Menu, WinThenRestart, WinThenMenu };

struct ExitCase {
    const char* what;
    int level;  // level number played
    int rating; // stored "orvo_rating_n"
    Close close;
    const char* scene;
    int index;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.what;
}

class GateExit : public testing::TestWithParam<ExitCase> {};

} // namespace

TEST_P(GateExit, SlidesOutThenLoadsTheNextScene)
{
    const ExitCase& c = GetParam();
    LevelGame g;
    g.store.set(keys::ratingN, c.rating);
    g.store.set(keys::blackout, 0);
    g.enter(c.level);
    ASSERT_TRUE(g.waitForPlay());
    ASSERT_TRUE(g.waitForGates());
    g.tick(5);
    ASSERT_FALSE(bell::Level_close);

    const bool win = c.close == Close::Win || c.close == Close::WinThenRestart || c.close == Close::WinThenMenu;
    if (win) {
        g.winLevel();
        g.tick();
        ASSERT_TRUE(bell::Level_new);
    }
    if (c.close == Close::Lose) {
        g.loseBall();
        g.tick();
        ASSERT_TRUE(bell::Level_close);
    }
    // Restart and Menu come from the pause overlay, which leaves the level paused.
    if (c.close == Close::Restart || c.close == Close::WinThenRestart) {
        g.runtime->setTimeScale(0.0f);
        PauseMenu::init_restart = true;
    }
    if (c.close == Close::Menu || c.close == Close::WinThenMenu) {
        g.runtime->setTimeScale(0.0f);
        PauseMenu::init_menu = true;
    }
    const std::map<std::string, int> storedAtClose = g.store.values();

    g.tick();
    EXPECT_TRUE(Bort::bort_lock) << "sliding out";
    EXPECT_LT(g.gateX("GateLeft"), kPlaceLeft);
    EXPECT_GT(g.gateX("GateRight"), kPlaceRight);
    const int ticks = g.ticksUntilLoad();
    EXPECT_GE(ticks + 1, kSlideFramesMin);
    EXPECT_LE(ticks + 1, kSlideFramesMax + 1) << "the load lands one tick after the exit";

    EXPECT_EQ(g.runtime->sceneName(), c.scene);
    EXPECT_EQ(g.runtime->sceneIndex(), c.index);
    EXPECT_EQ(g.runtime->timeScale(), 1.0f);
    EXPECT_TRUE(g.platform.logLines().empty()) << g.platform.logLines().back();
    if (c.close == Close::Menu || c.close == Close::WinThenMenu) {
        EXPECT_EQ(g.store.get(keys::blackout), 1);
    } else {
        EXPECT_EQ(g.store.values(), storedAtClose) << "the gates store nothing";
    }
    if (c.index >= kFirstLevel && c.index < kFinishIndex) {
        EXPECT_FALSE(PauseMenu::init_restart) << "the next level's overlay has reset the choice";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gate, GateExit,
    testing::Values(ExitCase{"lost: the same level again", 5, 0, Close::Lose, "Level_5", kFirstLevel + 4},
                    ExitCase{"restart: the same level again", 5, 0, Close::Restart, "Level_5", kFirstLevel + 4},
                    ExitCase{"menu", 5, 0, Close::Menu, "Menu", 1},
                    ExitCase{"menu after a win", 5, 0, Close::WinThenMenu, "Menu", 1},
                    ExitCase{"restart after a win: the win decides", 5, 0, Close::WinThenRestart, "Level_6",
                             kFirstLevel + 5},
                    ExitCase{"win of 5", 5, 0, Close::Win, "Level_6", kFirstLevel + 5},
                    ExitCase{"win of 14 never asked", 14, 0, Close::Win, "Menu_Rating", 4},
                    ExitCase{"win of 14 asked once", 14, 1, Close::Win, "Level_15", kFirstLevel + 14},
                    ExitCase{"win of 14 asked twice", 14, 2, Close::Win, "Level_15", kFirstLevel + 14},
                    ExitCase{"win of 14 rated", 14, 1000, Close::Win, "Level_15", kFirstLevel + 14},
                    ExitCase{"win of 13 never asked", 13, 0, Close::Win, "Level_14", kFirstLevel + 13},
                    ExitCase{"win of 29 asked once", 29, 1, Close::Win, "Level_30", kFirstLevel + 29},
                    ExitCase{"win of 30 asked once", 30, 1, Close::Win, "Menu_Rating", 4},
                    ExitCase{"win of 30 never asked: the finish", 30, 0, Close::Win, "Finish", kFinishIndex},
                    ExitCase{"win of 30 asked twice: the finish", 30, 2, Close::Win, "Finish", kFinishIndex}),
    gametest::caseName<ExitCase>);

// A level that closes while the gates are still sliding in (or before they
// start) must not freeze with the gates half open: they go back out from
// where they stand and the level exits as soon as the left gate is 2.82 off
// its place.
namespace {

enum class EarlyClose { LostInTheFirstSecond, RestartDuringTheSlide, WonBeforePlay };

struct EarlyCase {
    const char* what;
    EarlyClose close;
    const char* scene;
};

void PrintTo(const EarlyCase& c, std::ostream* os)
{
    *os << c.what;
}

class GateEarlyClose : public testing::TestWithParam<EarlyCase> {};

} // namespace

TEST_P(GateEarlyClose, GatesGoBackFromWhereTheyStandAndTheLevelExits)
{
    const EarlyCase& c = GetParam();
    LevelGame g;
    if (c.close == EarlyClose::WonBeforePlay) {
        // A target of 0 is reached in the ball's first step, before the
        // title starts play; the gates, still waiting, exit at once.
        g.enterText(1, gametest::bareLevel("", 0));
        EXPECT_TRUE(bell::Level_new);
        EXPECT_EQ(g.ticksUntilLoad(1), 1);
    } else {
        g.enter(1);
        ASSERT_TRUE(g.waitForPlay());
        g.tick(15); // 0.3 s of play: the gates are about 0.5 in
        const float leftStand = g.gateX("GateLeft");
        const float rightStand = g.gateX("GateRight");
        ASSERT_GT(leftStand, kPlaceLeft - kSlide + 0.4f);
        ASSERT_LT(leftStand, kPlaceLeft);
        if (c.close == EarlyClose::LostInTheFirstSecond) {
            g.loseBall();
        } else {
            g.runtime->setTimeScale(0.0f);
            PauseMenu::init_restart = true;
        }

        // Follow the gates out: never further in than they stood, locked all the way.
        const std::uint32_t ballId = g.ball().id();
        float left = leftStand;
        int ticks = 0;
        while (ticks < 200 && g.runtime->find("Ball")->id() == ballId) {
            EXPECT_LE(g.gateX("GateLeft"), leftStand + 1e-5f);
            EXPECT_GE(g.gateX("GateRight"), rightStand - 1e-5f);
            left = g.gateX("GateLeft");
            g.tick();
            ++ticks;
            EXPECT_TRUE(Bort::bort_lock || g.runtime->find("Ball")->id() != ballId) << "no drag while the gates move";
        }
        ASSERT_LT(ticks, 200) << "the level froze with the gates half open";
        EXPECT_LE(left, kPlaceLeft - kSlide + 0.03f) << "the exit waits for the left gate to be fully out";
        // Back the way they came at 0.03 per frame, then the load.
        const float framesBack = (leftStand - (kPlaceLeft - kSlide)) / 0.03f;
        EXPECT_NEAR(static_cast<float>(ticks), framesBack + 1.0f, 1.5f);
    }
    EXPECT_EQ(g.runtime->sceneName(), c.scene);
    EXPECT_EQ(g.runtime->timeScale(), 1.0f);
    EXPECT_FALSE(PauseMenu::init_restart) << "the next level's overlay has reset the choice";

    // The new scene's gates wait again, 2.82 off their places, and come in.
    EXPECT_TRUE(Bort::bort_lock);
    EXPECT_NEAR(g.gateX("GateLeft"), kPlaceLeft - kSlide, 1e-5f);
    ASSERT_TRUE(g.waitForPlay());
    EXPECT_TRUE(g.waitForGates());
}

INSTANTIATE_TEST_SUITE_P(
    Gate, GateEarlyClose,
    testing::Values(EarlyCase{"ball lost in the first second", EarlyClose::LostInTheFirstSecond, "Level_1"},
                    EarlyCase{"restart during the slide in", EarlyClose::RestartDuringTheSlide, "Level_1"},
                    EarlyCase{"won before play started", EarlyClose::WonBeforePlay, "Level_2"}),
    gametest::caseName<EarlyCase>);

TEST(GateLock, ReleasedWhenTheGatesGoWithTheScene)
{
    LevelGame g;
    g.enter(1);
    EXPECT_TRUE(Bort::bort_lock);
    g.runtime->loadScene("Menu");
    g.tick();
    EXPECT_FALSE(Bort::bort_lock);
}
