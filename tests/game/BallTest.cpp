/*
 * Drives the ball through waiting, moving, edge saves, loss and win by placing it, handing it
 * contacts and stepping frames. A contact takes effect in the next frame, where a block turns the
 * ball and raises a pulse that other behaviours can see for one frame. State is shared through
 * static fields of bell, GamePole, Text_Level and Star_save, while progress and credits go through
 * the key store. Tests usually place the ball just short of a limit, so that the next step of 0.07
 * crosses it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameFixture.h"
#include "level/GamePole.h"
#include "level/Star_save.h"
#include "names/StoredKeys.h"

using gametest::Game;
using gametest::PulseCounter;

namespace {

// The two PulseCounter objects stand before and after the ball in scene order, so one steps ahead
// of it and the other behind it in a frame. The ball is a child of the camera, which is why the
// tests work with its local position.
std::string ballScene(int starTarget)
{
    return R"({"objects": [
        {"name": "Before", "behaviours": {"PulseCounter": {}}},
        {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}, "children": [
            {"name": "Ball", "tag": "bell", "position": [0, 0, 9], "shape": {"circle": 0.15},
             "behaviours": {"bell": {}}}]},
        {"name": "GamePole", "behaviours": {"GamePole": {"star_level_max_in": )" +
           std::to_string(starTarget) + R"(}}},
        {"name": "After", "behaviours": {"PulseCounter": {}}}
    ]})";
}

// A ball in the first level's scene at speed 3.5 (level number 12) and 0.02 s
// frames: 0.07 per frame. Contacts are handed to the ball directly.
struct BallGame : Game {
    // The store is filled before startScene because the ball takes its level and credits from it
    // at the start. The stored level 17 differs from the 7 that a win writes, so a test can tell
    // whether progress was saved.
    explicit BallGame(int starTarget = 100, int kitBay = 0)
    {
        store.set(keys::levelFirst, 6);
        store.set(keys::level, 17);
        store.set(keys::levelOpen, 1);
        store.set(keys::kitBay, kitBay);
        startScene(ballScene(starTarget));
    }
    engine::Object& ball() const { return obj("Ball"); }
    float x() const { return ball().localPosition().x; }
    void place(float x) const { ball().setLocalPosition({x, 0.0f, 9.0f}); }
    void contact(const std::string& tag) const { ball().find<bell>()->onContact(obj("GamePole"), tag); }
    void play() const { Text_Level::Level_start = true; }
    // Turns the ball left with a block contact and lets its pulse pass.
    void turnLeft()
    {
        // The first tick turns the ball and raises the pulse, the second lets it drop; a block
        // contact in between would be ignored. The ball must be moving right and be outside the
        // blind zone. The turn adds one to the PulseCounter totals, which later checks have to
        // include.
        contact("block");
        tick(2);
        ASSERT_FALSE(bell::bell_direct);
    }
};

} // namespace

TEST(BallMotion, WaitsOnTheCentreLineThenMovesAtTheLevelSpeed)
{
    BallGame g;
    EXPECT_FLOAT_EQ(GamePole::bell_speed, 3.5f);
    EXPECT_EQ(bell::level_n, 6);
    EXPECT_EQ(bell::level_text, 1);
    // Until play starts the ball is put back to x 0 each frame, so this displacement must be gone
    // after the ticks.
    g.place(1.0f);
    g.tick(5);
    EXPECT_EQ(g.x(), 0.0f);
    EXPECT_EQ(g.ball().localPosition().z, 9.0f);
    EXPECT_FALSE(bell::Level_close);

    g.play();
    g.tick();
    EXPECT_NEAR(g.x(), 0.07f, 1e-6f);
    EXPECT_TRUE(bell::bell_direct);
    // The ball keeps its own record of the start once the title is gone.
    Text_Level::Level_start = false;
    g.tick();
    EXPECT_NEAR(g.x(), 0.14f, 1e-6f);
}

TEST(BallMotion, PausedTimeHoldsTheBall)
{
    BallGame g;
    g.play();
    g.place(1.0f);
    g.runtime->setTimeScale(0.0f);
    g.tick(10);
    EXPECT_EQ(g.x(), 1.0f);
}

// With no pickup and no credit there is no save at 2.423, and the ball runs on to the limit at 4:
// 3.92, 3.99, 4.06. A loss leaves the store alone, so the level stays 17 and nothing is flushed.
TEST(BallEdges, LostInTheFramePast4WithNothingStored)
{
    BallGame g;
    g.play();
    g.place(3.92f);
    g.tick();
    EXPECT_FALSE(bell::Level_close) << "x 3.99";
    g.tick();
    EXPECT_TRUE(bell::Level_close) << "x 4.06";
    EXPECT_FALSE(bell::Level_new);
    EXPECT_EQ(g.store.flushCount(), 0);
    EXPECT_EQ(g.store.get(keys::level), 17);
}

TEST(BallEdges, LostOnTheLeftToo)
{
    BallGame g;
    g.play();
    // The ball has to be moving left first, otherwise the step from -3.92 would take it back
    // toward the centre.
    g.turnLeft();
    g.place(-3.92f);
    g.tick();
    EXPECT_FALSE(bell::Level_close);
    g.tick();
    EXPECT_TRUE(bell::Level_close);
}

// A save turns the ball at the edge and costs one kit_n first, then one carried credit. From one
// pickup and two credits, three saves are possible: kit_n 1 to 0, then kit_bay_3 2 to 1 to 0. The
// fourth time the ball is lost.
TEST(BallEdges, SavesSpendAPickupBeforeACredit)
{
    BallGame g(100, 2);
    EXPECT_EQ(bell::kit_bay_3, 2);
    EXPECT_EQ(bell::kit_bay_n, 0);
    g.play();
    g.contact("kit");
    g.tick();
    EXPECT_EQ(bell::kit_n, 1);

    g.place(2.40f);
    g.tick(); // 2.47: past 2.423 moving right
    EXPECT_TRUE(bell::save_right);
    EXPECT_FALSE(bell::save_left);
    EXPECT_TRUE(bell::sound_save);
    EXPECT_FALSE(bell::bell_direct);
    EXPECT_EQ(bell::kit_n, 0);
    EXPECT_EQ(bell::kit_bay_3, 2);
    g.tick();
    EXPECT_FALSE(bell::save_right) << "one frame only";
    EXPECT_FALSE(bell::sound_save);

    // The first save turned the ball left, so the next step goes from -2.40 to -2.47 and meets the
    // mirrored edge.
    g.place(-2.40f);
    g.tick();
    EXPECT_TRUE(bell::save_left);
    EXPECT_TRUE(bell::bell_direct);
    EXPECT_EQ(bell::kit_bay_3, 1);

    g.place(2.40f);
    g.tick();
    EXPECT_EQ(bell::kit_bay_3, 0);
    g.place(-3.96f); // no save left: lost
    g.tick();
    EXPECT_TRUE(bell::Level_close);
}

struct CarryCase {
    int stored;
    int carried;
    int reserve;
};

void PrintTo(const CarryCase& c, std::ostream* os)
{
    *os << "stored " << c.stored;
}

class BallCredits : public testing::TestWithParam<CarryCase> {};

TEST_P(BallCredits, AtMostThreeCarriedTheRestInReserve)
{
    const CarryCase& c = GetParam();
    BallGame g(100, c.stored);
    EXPECT_EQ(bell::kit_bay_3, c.carried);
    EXPECT_EQ(bell::kit_bay_n, c.reserve);
}

// Up to three credits are carried and the rest waits in reserve, so 7 splits into 3 and 4. A
// negative balance is carried over unchanged with an empty reserve.
INSTANTIATE_TEST_SUITE_P(Ball, BallCredits,
                         testing::Values(CarryCase{0, 0, 0}, CarryCase{2, 2, 0}, CarryCase{3, 3, 0}, CarryCase{7, 3, 4},
                                         CarryCase{-2, -2, 0}));

// A save needs a balance above zero, not merely one different from zero: at -2 the ball keeps its
// direction at 2.47 and is lost at 4.03.
TEST(BallCredits, ANegativeBalanceGivesNoSave)
{
    BallGame g(100, -2);
    g.play();
    g.place(2.40f);
    g.tick();
    EXPECT_TRUE(bell::bell_direct) << "no save at 2.47";
    g.place(3.96f);
    g.tick();
    EXPECT_TRUE(bell::Level_close);
}

struct BlindCase {
    bool movingRight;
    float x;
    bool turns;
};

void PrintTo(const BlindCase& c, std::ostream* os)
{
    *os << (c.movingRight ? "right at " : "left at ") << c.x;
}

class BallBlindZone : public testing::TestWithParam<BlindCase> {};

// The ball stands still (speed 0) at x; a block contact turns it or not.
TEST_P(BallBlindZone, BlocksNearTheEdgesAreIgnored)
{
    const BlindCase& c = GetParam();
    BallGame g;
    g.play();
    // The turn comes before the speed is set to 0 and the ball is placed, since turnLeft needs a
    // spot where blocks still count.
    if (!c.movingRight) {
        g.turnLeft();
    }
    GamePole::bell_speed = 0.0f;
    g.place(c.x);
    // This frame lets the ball work out its blind zone for the new place; the contact is then
    // judged by that result.
    g.tick();
    g.contact("block");
    g.tick();
    EXPECT_EQ(bell::bell_direct != c.movingRight, c.turns);
    // "After" steps behind the ball and sees the pulse in the same frame. A left-moving case
    // already has one pulse from turnLeft, so a block that is ignored still leaves a count of 1
    // there.
    EXPECT_EQ(g.behaviour<PulseCounter>("After").ball, (c.turns ? 1 : 0) + (c.movingRight ? 0 : 1));
}

// Moving right, blocks are ignored past about 2.197 and also before about -1.96, the stretch just
// left behind. Moving left mirrors both limits.
INSTANTIATE_TEST_SUITE_P(Ball, BallBlindZone,
                         testing::Values(BlindCase{true, 2.19f, true}, BlindCase{true, 2.3f, false},
                                         BlindCase{true, -1.95f, true}, BlindCase{true, -2.0f, false},
                                         BlindCase{false, -2.19f, true}, BlindCase{false, -2.3f, false},
                                         BlindCase{false, 1.95f, true}, BlindCase{false, 2.0f, false}));

TEST(BallBlindZone, StarsAndPickupsStillCountThere)
{
    BallGame g;
    g.play();
    GamePole::bell_speed = 0.0f;
    g.place(2.3f);
    g.tick();
    g.contact("block");
    g.contact("star");
    g.contact("kit");
    g.tick();
    EXPECT_TRUE(bell::bell_direct);
    EXPECT_EQ(bell::star_n_all, 1);
    EXPECT_EQ(bell::kit_n, 1);
}

// The save reverses the ball while it is still near the edge. For the new direction the blind
// stretch reaches back to 1.96, so blocks there cannot send it straight to the edge again.
TEST(BallBlindZone, AfterASaveTheWayBackIgnoresBlocksUntil196)
{
    BallGame g(100, 1);
    g.play();
    g.place(2.40f);
    g.tick(); // saved at 2.47, now moving left
    ASSERT_FALSE(bell::bell_direct);
    g.contact("block"); // at 2.47 - blind
    g.tick(2);
    EXPECT_FALSE(bell::bell_direct);
    g.place(1.95f);
    g.tick(); // 1.88: out of the blind zone
    g.contact("block");
    g.tick();
    EXPECT_TRUE(bell::bell_direct);
}

// The member pointer names the counter that the contact's tag must raise.
struct PulseCase {
    const char* tag;
    int PulseCounter::*counter;
};

void PrintTo(const PulseCase& c, std::ostream* os)
{
    *os << c.tag;
}

class BallPulse : public testing::TestWithParam<PulseCase> {};

// Four frames are enough to expose a pulse that stays up too long, which would count twice. The
// title is still up here, so contacts are handled before play as well.
TEST_P(BallPulse, SeenExactlyOnceBeforeAndAfterTheBall)
{
    const PulseCase& c = GetParam();
    BallGame g;
    g.contact(c.tag);
    g.tick(4);
    EXPECT_EQ(g.behaviour<PulseCounter>("Before").*c.counter, 1);
    EXPECT_EQ(g.behaviour<PulseCounter>("After").*c.counter, 1);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallPulse,
                         testing::Values(PulseCase{"block", &PulseCounter::ball},
                                         PulseCase{"blockf", &PulseCounter::ball},
                                         PulseCase{"star", &PulseCounter::star}, PulseCase{"kit", &PulseCounter::kit}));

TEST(BallPulse, ASecondBlockContactWhileThePulseIsUpIsDropped)
{
    BallGame g;
    g.contact("block");
    g.tick(); // turns, pulse up
    EXPECT_FALSE(bell::bell_direct);
    g.contact("block");
    g.tick(3);
    EXPECT_FALSE(bell::bell_direct) << "no second turn";
    EXPECT_EQ(g.behaviour<PulseCounter>("After").ball, 1);
    g.contact("block"); // a contact after the pulse has dropped counts again
    g.tick();
    EXPECT_TRUE(bell::bell_direct);
}

struct WinCase {
    int open;
    int openAfter;
};

void PrintTo(const WinCase& c, std::ostream* os)
{
    *os << "open " << c.open;
}

class BallWin : public testing::TestWithParam<WinCase> {};

// The target of 5 is reached with 2 stars from star_save_sum and 3 contacts. The win stores level
// 6 + 1 = 7, the credits left as 2 carried + 4 in reserve = 6, and star_bay_n over the old 11.
TEST_P(BallWin, StoresProgressAndBalancesInTheFrameTheTargetIsReached)
{
    const WinCase& c = GetParam();
    BallGame g(5, 7);
    // Changed after the start on purpose: the ball has to read it when the level is won. It is
    // raised to 2, the level after this one, and a higher value such as 9 is kept.
    g.store.set(keys::levelOpen, c.open);
    g.store.set(keys::starBay, 11);
    Star_save::star_save_sum = 2;
    Star_save::star_bay_n = 4;
    g.play();
    g.place(2.40f);
    g.tick(); // a save spends one of the 3 carried credits
    ASSERT_EQ(bell::kit_bay_3, 2);
    g.place(0.0f);

    g.contact("star");
    g.contact("star");
    g.tick();
    EXPECT_EQ(bell::star_n_all, 4);
    EXPECT_FALSE(bell::Level_close);
    g.contact("star");
    g.tick();
    EXPECT_EQ(bell::star_n_all, 5);
    EXPECT_TRUE(bell::Level_new);
    EXPECT_TRUE(bell::Level_close);
    EXPECT_EQ(g.store.flushCount(), 1);
    const auto& f = g.store.flushed();
    EXPECT_EQ(f.at(keys::level), 7);
    EXPECT_EQ(f.at(keys::levelOpen), c.openAfter);
    EXPECT_EQ(f.at(keys::kitBay), 6);
    EXPECT_EQ(f.at(keys::starBay), 4);

    // Closed: no more counting, no second win, no saves, still turns at blocks.
    g.contact("star");
    g.contact("kit");
    g.tick(3);
    EXPECT_EQ(bell::star_n_all, 5);
    EXPECT_EQ(bell::kit_n, 0);
    EXPECT_EQ(g.store.flushCount(), 1);
    GamePole::bell_speed = 0.0f;
    g.place(0.0f);
    const bool dir = bell::bell_direct;
    g.contact("block");
    g.tick();
    EXPECT_NE(bell::bell_direct, dir);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallWin, testing::Values(WinCase{1, 2}, WinCase{2, 2}, WinCase{9, 9}));

// No stars are needed, so the win already happens in the frame inside startScene, while the ball
// still waits at the centre.
TEST(BallWin, TargetZeroIsWonOnTheFirstStepBeforePlay)
{
    BallGame g(0);
    EXPECT_TRUE(bell::Level_new);
    EXPECT_EQ(g.store.get(keys::level), 7);
    EXPECT_EQ(g.x(), 0.0f);
}

// The step to 4.02 is judged before the star total, so the loss closes the level and the win is
// never stored.
TEST(BallWin, ALossInTheSameFrameAsTheTargetCountsAsALoss)
{
    BallGame g(1);
    g.play();
    g.place(3.95f);
    g.contact("star");
    g.tick(); // 4.02 and one star
    EXPECT_TRUE(bell::Level_close);
    EXPECT_FALSE(bell::Level_new);
    EXPECT_EQ(g.store.flushCount(), 0);
    EXPECT_EQ(g.store.get(keys::level), 17);
}

TEST(BallWin, AfterALossTheBlindZoneStaysFrozen)
{
    BallGame g;
    g.play();
    g.place(3.95f);
    g.tick(); // lost at 4.02, blind (past 2.197 moving right)
    ASSERT_TRUE(bell::Level_close);
    GamePole::bell_speed = 0.0f;
    // Back at the centre the ball would normally leave the blind zone. After a loss the zone is no
    // longer worked out, so it keeps the state it had at 4.02.
    g.place(0.0f);
    g.tick();
    g.contact("block");
    g.tick();
    EXPECT_TRUE(bell::bell_direct) << "the frozen blind zone still ignores blocks";
}
