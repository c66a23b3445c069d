#include <gtest/gtest.h>

#include "tools/human/Curve.h"
#include "tools/human/HumanPlayer.h"

namespace {

TEST(HumanCurve, WilsonIntervalStaysInsideAndCoversTheRate)
{
    struct Case {
        int wins, n;
        double lo, hi;
    };
    const Case cases[] = {
        {0, 100, 0.0, 0.037},   // none won: the interval still reaches above 0
        {100, 100, 0.963, 1.0}, // all won
        {50, 100, 0.404, 0.596}, {1, 3, 0.061, 0.792},
        {0, 0, 0.0, 0.0}, // no attempts: no figure rather than a division by zero
    };
    for (const Case& c : cases) {
        const human::Rate r = human::wilson(c.wins, c.n);
        EXPECT_NEAR(r.lo, c.lo, 0.001) << c.wins << "/" << c.n;
        EXPECT_NEAR(r.hi, c.hi, 0.001) << c.wins << "/" << c.n;
        EXPECT_LE(r.lo, r.p);
        EXPECT_GE(r.hi, r.p);
    }
}

TEST(HumanPlayer, AnAttemptReplaysFromItsSeed)
{
    human::HumanOptions options;
    options.scenesDir = TIVORRA_SCENES_DIR;
    const human::Skill& novice = human::kSkills[0];
    const human::Attempt a = human::playAttempt(options, 2, novice, 12345);
    const human::Attempt b = human::playAttempt(options, 2, novice, 12345);
    EXPECT_NE(a.end, human::End::Error);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_GT(a.seconds, 0.0f);
}

TEST(HumanPlayer, AMissingLevelIsAnErrorNotAPlay)
{
    human::HumanOptions options;
    options.scenesDir = TIVORRA_SCENES_DIR;
    EXPECT_EQ(human::playAttempt(options, 99, human::kSkills[2], 1).end, human::End::Error);
    EXPECT_EQ(human::playAttempt(options, 0, human::kSkills[2], 1).end, human::End::Error);
}

} // namespace
