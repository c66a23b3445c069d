#include "tools/human/Sweep.h"

#include <cmath>
#include <cstdio>

namespace human {

namespace {

constexpr double kSwing = 0.25;
constexpr double kNominalGap = 15.0;
constexpr double kOnTheLine = 1e-9; // points: rounding in the rates, far below one attempt's 0.5
constexpr const char* kSkillNames[] = {"novice", "average", "skilled"};

struct Parameter {
    const char* name;
    void (*scale)(Skill&, float);
};

// Stroke speed is the inverse of stroke time: 25 % faster strokes take 1/1.25 of the time.
constexpr Parameter kParameters[] = {
    {"reaction",
     [](Skill& s, float k) {
         s.reactionMs *= k;
         s.reactionSd *= k;
     }},
    {"anticipation", [](Skill& s, float k) { s.foreseen *= k; }},
    {"distance error", [](Skill& s, float k) { s.distanceSd *= k; }},
    {"stroke speed", [](Skill& s, float k) { s.strokeMs /= k; }},
    {"stroke spread", [](Skill& s, float k) { s.strokeSpread *= k; }},
    {"stillness", [](Skill& s, float k) { s.settleMs *= k; }},
};

std::string cell(std::size_t index, int skill)
{
    return "level " + std::to_string(index + 1) + " " + kSkillNames[skill];
}

std::string pct(double rate)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", 100.0 * rate);
    return text;
}

} // namespace

std::vector<SweepPoint> sweepPoints()
{
    std::vector<SweepPoint> out;
    SweepPoint nominal{"nominal", {}};
    for (int k = 0; k < kSkillCount; ++k) {
        nominal.skills[static_cast<std::size_t>(k)] = kSkills[k];
    }
    out.push_back(nominal);
    for (const Parameter& p : kParameters) {
        for (const double sign : {-1.0, 1.0}) {
            SweepPoint point = nominal;
            point.name = std::string(p.name) + (sign < 0 ? " -25 %" : " +25 %");
            for (Skill& s : point.skills) {
                p.scale(s, static_cast<float>(1.0 + sign * kSwing));
            }
            out.push_back(point);
        }
    }
    return out;
}

double neighbourGap(const Rates& rates, std::size_t index, int skill)
{
    if (index == 0 || index + 1 >= rates.size()) {
        return std::nan("");
    }
    const std::size_t k = static_cast<std::size_t>(skill);
    const double mean = (rates[index - 1][k] + rates[index + 1][k]) / 2.0;
    return 100.0 * (rates[index][k] - mean); // NaN when any of the three is
}

std::vector<std::string> gapFaults(const Rates& rates, double points)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        for (int s = 0; s < kSkillCount; ++s) {
            const double gap = neighbourGap(rates, i, s);
            // A gap of exactly `points`, as rates of whole attempts often
            // give, is on the line, not past it: 0.93 - (0.76 + 0.70) / 2
            // comes out a hair over 0.20 in doubles.
            if (std::fabs(gap) > points + kOnTheLine) { // false for NaN
                char text[32];
                std::snprintf(text, sizeof text, "%+.1f", gap);
                out.push_back(cell(i, s) + " is " + text + " points from its neighbours' mean");
            }
        }
    }
    return out;
}

std::vector<std::string> nominalFaults(const Rates& rates)
{
    std::vector<std::string> out;
    auto rate = [&](std::size_t i, int s) { return rates[i][static_cast<std::size_t>(s)]; };
    if (!rates.empty() && rate(0, 0) < 0.97) { // false for NaN: not played
        out.push_back("level 1 novice is " + pct(rate(0, 0)) + ", below 97 %");
    }
    for (std::size_t i = 0; i < 3 && i < rates.size(); ++i) {
        for (int s = 0; s < kSkillCount; ++s) {
            if (rate(i, s) < 0.85) {
                out.push_back(cell(i, s) + " is " + pct(rate(i, s)) + ", below 85 %");
            }
        }
    }
    for (const std::string& f : gapFaults(rates, kNominalGap)) {
        out.push_back(f);
    }
    if (!rates.empty() && !std::isnan(rate(rates.size() - 1, 2))) {
        const std::size_t last = rates.size() - 1;
        const double top = rate(last, 2);
        if (top < 0.15) {
            out.push_back(cell(last, 2) + " is " + pct(top) + ", below 15 %");
        }
        for (std::size_t i = 0; i < last; ++i) {
            if (rate(i, 2) < top) {
                out.push_back(cell(i, 2) + " is " + pct(rate(i, 2)) + ", harder than the last level's " + pct(top));
            }
        }
    }
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (rate(i, 1) < 0.05) {
            out.push_back(cell(i, 1) + " is " + pct(rate(i, 1)) + ", below 5 %");
        }
    }
    return out;
}

} // namespace human
