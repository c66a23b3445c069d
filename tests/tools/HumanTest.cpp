#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/human/Curve.h"
#include "tools/human/HumanPlayer.h"
#include "tools/human/Sweep.h"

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

TEST(HumanPlayer, AStrokeFasterThanTheViewFollowsSlips)
{
    // The same player with strokes far quicker, or far slower, than the view
    // keeps up with: the view lets go of the quick ones only.
    human::HumanOptions options;
    options.scenesDir = TIVORRA_SCENES_DIR;
    human::Skill hurried = human::kSkills[2];
    hurried.strokeMs = 60.0f;
    hurried.strokeSpread = 0.0f;
    human::Skill calm = hurried;
    calm.strokeMs = 900.0f;
    int hurriedSlips = 0;
    int hurriedStrokes = 0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const human::Attempt h = human::playAttempt(options, 2, hurried, seed);
        const human::Attempt c = human::playAttempt(options, 2, calm, seed);
        ASSERT_NE(h.end, human::End::Error);
        hurriedSlips += h.slips;
        hurriedStrokes += h.strokes;
        EXPECT_GT(c.strokes, 0) << seed;
        EXPECT_EQ(c.slips, 0) << seed;
        EXPECT_LE(h.slips, h.strokes) << seed;
    }
    EXPECT_GT(hurriedSlips, 0);
    EXPECT_GT(hurriedStrokes, 0);
}

TEST(HumanSweep, EachPointMovesOneParameterByAQuarter)
{
    const std::vector<human::SweepPoint> points = human::sweepPoints();
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(points[0].name, "nominal");
    auto fields = [](const human::Skill& s) {
        return std::vector<float>{s.reactionMs, s.foreseen, s.distanceSd, s.strokeMs, s.strokeSpread, s.settleMs};
    };
    for (std::size_t p = 1; p < points.size(); ++p) {
        for (int k = 0; k < human::kSkillCount; ++k) {
            const std::vector<float> nominal = fields(human::kSkills[k]);
            const std::vector<float> moved = fields(points[p].skills[static_cast<std::size_t>(k)]);
            int changed = 0;
            for (std::size_t f = 0; f < nominal.size(); ++f) {
                if (moved[f] != nominal[f]) {
                    ++changed;
                    const float ratio = moved[f] / nominal[f];
                    // Stroke speed moves the stroke's time by 1/1.25 or 1/0.75.
                    const bool quarter = std::fabs(ratio - 0.75f) < 1e-4f || std::fabs(ratio - 1.25f) < 1e-4f ||
                                         std::fabs(ratio - 0.8f) < 1e-4f || std::fabs(ratio - 4.0f / 3.0f) < 1e-4f;
                    EXPECT_TRUE(quarter) << points[p].name << " field " << f << " ratio " << ratio;
                }
            }
            EXPECT_EQ(changed, 1) << points[p].name;
            EXPECT_STREQ(points[p].skills[static_cast<std::size_t>(k)].name, human::kSkills[k].name);
        }
    }
}

// A smooth curve of `n` levels that meets every target: each skill falls
// evenly from 100 % to its floor at the last level.
human::Rates smoothCurve(int n = 30)
{
    human::Rates r(static_cast<std::size_t>(n));
    const double floors[] = {0.05, 0.10, 0.20};
    for (int i = 0; i < n; ++i) {
        for (int s = 0; s < 3; ++s) {
            r[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] = 1.0 - (1.0 - floors[s]) * i / (n - 1);
        }
    }
    return r;
}

TEST(HumanSweep, TheTargetsNameWhatFallsShort)
{
    struct Case {
        const char* what;
        int level; // 1 for the first
        int skill;
        double rate;
        const char* fault; // a part of the one fault expected, or nullptr for none
    };
    const Case cases[] = {
        {"a smooth curve", 1, 0, 1.0, nullptr},
        {"novice level 1 under 97 %", 1, 0, 0.96, "level 1 novice is 96 %, below 97 %"},
        {"level 3 under 85 %", 3, 1, 0.84, "level 3 average is 84 %, below 85 %"},
        {"a level 16 points above its neighbours", 15, 2, 0.7738, "level 15 skilled is +16.0 points"},
        {"a level 14 points below them", 15, 0, 0.4014, nullptr},
        {"the last level not the hardest", 29, 2, 0.16, "level 29 skilled is 16 %, harder than the last"},
        {"the last level under 15 %", 30, 2, 0.14, "level 30 skilled is 14 %, below 15 %"},
        {"an average level under 5 %", 30, 1, 0.04, "level 30 average is 4 %, below 5 %"},
    };
    for (const Case& c : cases) {
        human::Rates r = smoothCurve();
        r[static_cast<std::size_t>(c.level - 1)][static_cast<std::size_t>(c.skill)] = c.rate;
        const std::vector<std::string> faults = human::nominalFaults(r);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
            continue;
        }
        ASSERT_FALSE(faults.empty()) << c.what;
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
}

TEST(HumanSweep, GapsSkipTheEndsAndLevelsNotPlayed)
{
    human::Rates r = smoothCurve(5);
    r[0][0] = 0.0;          // the first level has one neighbour: no gap of its own
    r[3][1] = std::nan(""); // not played: neither it nor its neighbours' gaps count
    r[2][1] = 0.3;          // beside it: 25 points under its played neighbours, but one is missing
    EXPECT_TRUE(std::isnan(human::neighbourGap(r, 0, 0)));
    EXPECT_TRUE(std::isnan(human::neighbourGap(r, 2, 1)));
    const std::vector<std::string> faults = human::gapFaults(r, 20.0);
    ASSERT_EQ(faults.size(), 1u); // level 2 novice, beside the first level's 0
    EXPECT_NE(faults[0].find("level 2 novice"), std::string::npos) << faults[0];
}

TEST(HumanSweep, AGapOnTheLineIsNotPastIt)
{
    struct Case {
        double below, level, above; // win rates of three levels in a row
        bool past;                  // the middle one more than 20 points from their mean
    };
    const Case cases[] = {
        {0.76, 0.93, 0.70, false}, // +20.0 exactly, from rates of 100 attempts
        {0.76, 0.935, 0.70, true}, // +20.5
        {0.40, 0.21, 0.42, false}, // -20.0 exactly
        {0.40, 0.20, 0.42, true},  // -21.0
    };
    for (const Case& c : cases) {
        human::Rates r(3, {1.0, 1.0, 1.0});
        r[0][2] = c.below;
        r[1][2] = c.level;
        r[2][2] = c.above;
        EXPECT_EQ(human::gapFaults(r, 20.0).size(), c.past ? 1u : 0u) << c.below << " " << c.level << " " << c.above;
    }
}

} // namespace
