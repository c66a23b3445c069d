// The level's sound cues, in the real furniture: each event plays its cue
// once, pulses swallowed by their owners stay silent, and the closing sound
// plays once per closing however the level closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "LevelGame.h"
#include "level/PauseMenu.h"
#include "level/Star_save.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::LevelGame;

namespace {

// The event test walks this list, so a cue missing here would be checked neither for playing nor
// for staying silent.
const char* const kCues[] = {"level_bounce",      "level_star",  "level_pickup", "level_save",
                             "level_star_caught", "level_start", "level_close"};

// Counts whole-name matches since the records were last cleared, so level_star does not count
// level_star_caught.
int played(const LevelGame& g, const std::string& clip)
{
    return static_cast<int>(std::count(g.platform.soundsPlayed().begin(), g.platform.soundsPlayed().end(), clip));
}

// The furniture with nothing to turn the ball: it flies to the edge.
const char* const kOpenLevel = R"({"objects": [
    {"prefab": "level_camera", "behaviours": {"CameraController": {"cam_max": 20}}},
    {"prefab": "level_saves"},
    {"name": "GamePole", "behaviours": {"GamePole": {"star_level_max_in": 3}}}]})";

// Level 1 from the moment play starts, with the ball still near the middle.
struct CueLevel : LevelGame {
    // The credits go into the store before the level is entered. With blocks false the fixed open
    // level is loaded and extra is ignored.
    explicit CueLevel(int kitCredits = 0, int starCredits = 0, const std::string& extra = "", bool blocks = true)
    {
        store.set(keys::kitBay, kitCredits);
        store.set(keys::starBay, starCredits);
        enterText(1, blocks ? gametest::bareLevel(extra) : std::string(kOpenLevel));
        // EXPECT and not ASSERT, since a fatal assertion returns and cannot be used in a
        // constructor.
        EXPECT_TRUE(waitForPlay());
        // Drops the sounds of the level's opening, so the tests count only what follows.
        platform.clearRecords();
    }
    // Calls the contact handler directly, so the tag alone picks the kind of contact and the ball
    // need not fly anywhere.
    void ballTouches(const std::string& tag) const { ball().find<bell>()->onContact(obj("BL"), tag); }
    void catcherCatches() const { obj("StarSave").find<Star_save>()->onContact(obj("BL"), "star"); }
};

struct CueCase {
    const char* what;
    bool blocks;
    int kitCredits;
    int starCredits;
    // Runs once after play has started, and may tick the game itself, as the save at the edge
    // does.
    std::function<void(CueLevel&)> event;
    const char* cue;
};

void PrintTo(const CueCase& c, std::ostream* os)
{
    *os << c.what;
}

class SoundCue : public testing::TestWithParam<CueCase> {};

} // namespace

TEST_P(SoundCue, EachEventPlaysItsOwnCueOnce)
{
    const CueCase& c = GetParam();
    CueLevel g(c.kitCredits, c.starCredits, "", c.blocks);
    c.event(g);
    // Leaves a few frames for the cue to sound, and for a wrong second one to show up in the
    // count.
    g.tick(6);
    for (const char* cue : kCues) {
        EXPECT_EQ(played(g, cue), std::string(cue) == c.cue ? 1 : 0) << cue;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundCue,
    testing::Values(
        CueCase{"the ball turns at a block", true, 0, 0, [](CueLevel& g) { g.ballTouches("block"); }, "level_bounce"},
        CueCase{"the ball turns at a falling block", true, 0, 0, [](CueLevel& g) { g.ballTouches("blockf"); },
                "level_bounce"},
        CueCase{"the ball touches a star", true, 0, 0, [](CueLevel& g) { g.ballTouches("star"); }, "level_star"},
        CueCase{"the ball takes a save pickup", true, 0, 0, [](CueLevel& g) { g.ballTouches("kit"); }, "level_pickup"},
        CueCase{"the catcher catches a star", true, 0, 2, [](CueLevel& g) { g.catcherCatches(); }, "level_star_caught"},
        // With nothing in its way the ball reaches the edge, where the credit saves it.
        CueCase{"a save turns the ball at the edge", false, 1, 0,
                [](CueLevel& g) { EXPECT_TRUE(g.tickUntil([] { return bell::sound_save; }, 100)); }, "level_save"}),
    gametest::caseName<CueCase>);

TEST(Sounds, TheLevelCuePlaysOnceAsTheTitleComesDown)
{
    // A plain LevelGame, because CueLevel clears the records once play starts and the opening cue
    // would be lost with them.
    LevelGame g;
    g.enter(1);
    g.tick(300);
    EXPECT_EQ(played(g, "level_start"), 1);
}

TEST(Sounds, EveryBounceIsHeardOnceAndAContactInTheNextFrameIsSwallowed)
{
    {
        SCOPED_TRACE("shuttling between the blocks");
        CueLevel g(0, 0, R"({"name": "Counter", "behaviours": {"PulseCounter": {}}})");
        g.tick(300);
        const int pulses = g.behaviour<gametest::PulseCounter>("Counter").ball;
        // Without a minimum, a ball that never bounced would pass the next check as 0 equal to 0.
        EXPECT_GE(pulses, 4);
        EXPECT_EQ(played(g, "level_bounce"), pulses);
    }
    {
        SCOPED_TRACE("two contacts in consecutive frames");
        CueLevel g;
        g.ballTouches("block");
        // One tick puts the second contact in the very next frame, where it must not add a second
        // bounce.
        g.tick();
        g.ballTouches("block");
        g.tick(5);
        EXPECT_EQ(played(g, "level_bounce"), 1);
    }
}

TEST(Sounds, AStarCaughtAndAStarTouchedInOneFrameSoundTogether)
{
    CueLevel g(0, 2);
    g.ballTouches("star");
    g.catcherCatches();
    std::size_t before = 0;
    // Looks for the first tick that adds a sound; before then holds the record's length ahead of
    // that tick. If the log is empty and the third tick adds two cues, before is 0 and the frame
    // below holds those two. If four ticks stay silent, the frame is empty and both counts fail.
    for (int i = 0; i < 4; ++i) {
        before = g.platform.soundsPlayed().size();
        g.tick();
        if (g.platform.soundsPlayed().size() > before) {
            break;
        }
    }
    const std::vector<std::string> frame(g.platform.soundsPlayed().begin() + static_cast<long>(before),
                                         g.platform.soundsPlayed().end());
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "level_star"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "level_star_caught"), 1);
}

namespace {

// The last two values combine a result of the level with a choice from the overlay.
enum class Closing { Lost, Won, Restart, Menu, LostWhileRestart, WonWhileMenu };

struct CloseCase {
    const char* what;
    Closing closing;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.what;
}

class ClosingSound : public testing::TestWithParam<CloseCase> {};

} // namespace

// Level_close and the overlay's choices stay up until the next scene, and
// any two may rise in one frame: still one closing sound.
TEST_P(ClosingSound, PlaysOncePerClosing)
{
    const CloseCase& c = GetParam();
    LevelGame g;
    g.enter(1);
    ASSERT_TRUE(g.waitForPlay());
    ASSERT_TRUE(g.waitForGates());
    g.tick(3);
    // Clears only after the gates and three more ticks, so that sounds from the opening stay out
    // of the count.
    g.platform.clearRecords();
    const Closing k = c.closing;
    // The conditions are separate and not an else chain, so a combined case passes through two of
    // them: LostWhileRestart loses the ball here and also raises the restart flag below.
    if (k == Closing::Lost || k == Closing::LostWhileRestart) {
        g.loseBall();
    }
    if (k == Closing::Won || k == Closing::WonWhileMenu) {
        g.winLevel();
    }
    // The overlay's choices, as it makes them: the level frozen, the flag up.
    if (k == Closing::Restart || k == Closing::LostWhileRestart) {
        g.runtime->setTimeScale(0.0f);
        PauseMenu::init_restart = true;
    }
    if (k == Closing::Menu || k == Closing::WonWhileMenu) {
        g.runtime->setTimeScale(0.0f);
        PauseMenu::init_menu = true;
    }
    // Runs the closing through to the next load, so a cue repeated on any later frame before it is
    // counted too.
    ASSERT_GT(g.ticksUntilLoad(), 0);
    EXPECT_EQ(played(g, "level_close"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ClosingSound,
                         testing::Values(CloseCase{"ball lost", Closing::Lost}, CloseCase{"level won", Closing::Won},
                                         CloseCase{"restart chosen", Closing::Restart},
                                         CloseCase{"menu chosen", Closing::Menu},
                                         CloseCase{"lost as restart is chosen", Closing::LostWhileRestart},
                                         CloseCase{"won as menu is chosen", Closing::WonWhileMenu}),
                         gametest::caseName<CloseCase>);
