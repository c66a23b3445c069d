/*
 * Plays whole levels with the reward behaviour in them and checks what a win leaves in the store
 * and what it shows on screen. The parameterized test seeds the store, plays one level to a win or
 * a loss, then compares both balances and the number of flushes. The two plain tests win level 3
 * twice in one game, so the second win meets the store that the first one left.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "LevelGame.h"
#include "level/Bort.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::kFirstLevel;
using gametest::LevelGame;

namespace {

// Every level of the stand-in list pays 2 save credits and 1 star credit on its first win.
const char* kReward = R"({"name": "Reward", "behaviours": {"level_reward": {"reward_kit": 2, "reward_star": 1}},
    "children": [
        {"name": "RewardKit", "text": {"text": ""}, "color": "#1e88c700"},
        {"name": "RewardStar", "text": {"text": ""}, "color": "#f0a20200"}]})";

struct RewardGame : LevelGame {
    RewardGame() { platform.addFile("bare_level.json", gametest::bareLevel(kReward)); }

    float alpha(const char* name) const { return obj(name).drawable().color.a; }
    // A failed ASSERT returns from this function only, so the calling test still runs its own
    // checks afterwards.
    void play(int level, bool win)
    {
        enter(level);
        ASSERT_TRUE(waitForPlay());
        ASSERT_TRUE(waitForGates());
        if (win) {
            winLevel();
        } else {
            loseBall();
        }
        tick(3);
    }
};

struct RewardCase {
    const char* what;
    int level;
    std::map<std::string, int> before; // besides the level's own keys
    bool win;
    // The whole balance, not the gain: 5 before and 2 paid is 7.
    int kitBay; // stored after the level
    int starBay;
    int flushes; // during the level
};

void PrintTo(const RewardCase& c, std::ostream* os)
{
    *os << c.what;
}

class Reward : public testing::TestWithParam<RewardCase> {};

} // namespace

TEST_P(Reward, AFirstWinPaysOnceOnTopOfWhatTheBallStored)
{
    const RewardCase& c = GetParam();
    RewardGame g;
    for (const auto& [k, v] : c.before) {
        g.store.set(k, v);
    }
    // Taken after the seeding, so that only flushes made from entering the level onwards are
    // counted.
    const int flushes = g.store.flushCount();
    g.play(c.level, c.win);
    EXPECT_EQ(g.store.get(keys::kitBay), c.kitBay);
    EXPECT_EQ(g.store.get(keys::starBay), c.starBay);
    EXPECT_EQ(g.store.flushCount() - flushes, c.flushes);
    // A lost level is expected to flush nothing, so the seeded values need not match the flushed
    // ones; the comparison holds for wins only.
    if (c.win) {
        EXPECT_EQ(g.store.flushed(), g.store.values()) << "everything written is flushed";
    }
}

// Level 3 with levelOpen at 3 is a first win and pays, even with no rewardLevel stored. With
// levelOpen at 4 or 10 it was won before and pays nothing. A paid win flushes twice, an unpaid one
// once.
INSTANTIATE_TEST_SUITE_P(
    Level, Reward,
    testing::Values(RewardCase{"first win", 3, {{keys::levelOpen, 3}, {keys::rewardLevel, 2}}, true, 2, 1, 2},
                    RewardCase{"first win adds to the balances",
                               3,
                               {{keys::levelOpen, 3}, {keys::kitBay, 5}, {keys::starBay, 4}},
                               true,
                               7,
                               5,
                               2},
                    RewardCase{"won before", 3, {{keys::levelOpen, 4}, {keys::rewardLevel, 3}}, true, 0, 0, 1},
                    RewardCase{"won before the rewards existed", 3, {{keys::levelOpen, 10}}, true, 0, 0, 1},
                    // The finish screen takes the last unlock back, so the unlock count
                    // alone says the last level was never won.
                    RewardCase{"the last level again after the finish screen",
                               30,
                               {{keys::levelOpen, 30}, {keys::rewardLevel, 30}},
                               true,
                               0,
                               0,
                               1},
                    RewardCase{"lost", 3, {{keys::levelOpen, 3}, {keys::starBay, 4}}, false, 0, 4, 0}),
    gametest::caseName<RewardCase>);

TEST(Reward, TheSecondWinOfALevelPaysNothingAndTheMarkRises)
{
    RewardGame g;
    g.store.set(keys::levelOpen, 3);
    g.play(3, true);
    EXPECT_EQ(g.store.get(keys::rewardLevel), 3);
    EXPECT_EQ(g.store.get(keys::levelOpen), 4);
    // Fatal, because the check after the second win expects the same 2 and would mean little if
    // the first win had not paid.
    ASSERT_EQ(g.store.get(keys::kitBay), 2);
    g.play(3, true);
    EXPECT_EQ(g.store.get(keys::kitBay), 2) << "carried in, none spent, nothing paid";
    EXPECT_EQ(g.store.get(keys::starBay), 1);
}

TEST(Reward, TheGrantShowsUnderThePanelOnlyWhenPaid)
{
    RewardGame g;
    g.store.set(keys::levelOpen, 3);
    g.enter(3);
    ASSERT_TRUE(g.waitForPlay());
    ASSERT_TRUE(g.waitForGates());
    // The texts are already filled in before the win, so visibility is judged by alpha and not by
    // the text.
    EXPECT_EQ(g.obj("RewardKit").drawable().text.text, "+2");
    EXPECT_EQ(g.obj("RewardStar").drawable().text.text, "+1");
    EXPECT_EQ(g.alpha("RewardKit"), 0.0f) << "hidden until paid";
    g.winLevel();
    g.tick(2);
    EXPECT_EQ(g.alpha("RewardKit"), 1.0f);
    EXPECT_EQ(g.alpha("RewardStar"), 1.0f);
    g.tick(30);
    EXPECT_EQ(g.obj("RewardKit").localScale().x, 1.0f) << "the pop has settled";
    const engine::Object& panel = g.obj("InfPanel");
    EXPECT_LT(g.obj("Reward").position().y, panel.position().y) << "below the panel";
    // Together with the check above, this keeps the reward less than one unit below the panel's
    // centre.
    EXPECT_GT(g.obj("Reward").position().y, panel.position().y - 1.0f);

    // Won before: nothing shows.
    g.enter(3);
    ASSERT_TRUE(g.waitForPlay());
    ASSERT_TRUE(g.waitForGates());
    g.winLevel();
    // Longer than the two ticks that were enough to show a paid reward, so one shown by mistake
    // would be seen.
    g.tick(5);
    EXPECT_EQ(g.alpha("RewardKit"), 0.0f);
}
