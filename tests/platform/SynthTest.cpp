#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/common/Synth.h"

namespace {

using engine::ClipDesc;
using platform::synthesize;

constexpr int kRate = 44100;

ClipDesc clip(const char* wave, float pitch, float pitchEnd = 0.0f)
{
    ClipDesc c;
    c.name = "c";
    c.wave = wave;
    c.pitch = pitch;
    c.pitchEnd = pitchEnd;
    c.attack = 0.01f;
    c.decay = 0.2f;
    c.length = 0.25f;
    c.volume = 0.5f;
    return c;
}

int peak(const std::vector<std::int16_t>& s, std::size_t from = 0,
         std::size_t to = std::numeric_limits<std::size_t>::max())
{
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        p = std::max(p, std::abs(static_cast<int>(s[i])));
    }
    return p;
}

int crossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    }
    return n;
}

TEST(Synth, EveryWaveHasTheLengthVolumeAndEnvelopeAskedFor)
{
    for (const char* wave : {"sine", "square", "triangle", "saw", "noise"}) {
        SCOPED_TRACE(wave);
        const ClipDesc c = clip(wave, 440.0f);
        const auto s = synthesize(c, kRate);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(0.25 * kRate)));
        // The attack starts from silence, and the clip ends on it: no clicks.
        EXPECT_EQ(s.front(), 0);
        EXPECT_LE(std::abs(static_cast<int>(s.back())), 1);
        // Full volume 0.5 scales a 0.8 headroom peak; square and saw edges
        // overshoot a little with their band-limiting.
        const int p = peak(s);
        EXPECT_GT(p, static_cast<int>(0.5 * 0.8 * 32767 * 0.6));
        EXPECT_LE(p, static_cast<int>(0.5 * 0.8 * 32767 * 1.3));
        // Quieter in the tail than at the top of the attack.
        const std::size_t top = static_cast<std::size_t>(0.012 * kRate);
        EXPECT_LT(peak(s, static_cast<std::size_t>(0.18 * kRate), static_cast<std::size_t>(0.2 * kRate)),
                  peak(s, top, top + 200) / 4);
        // Past attack + decay the clip is silent.
        EXPECT_EQ(peak(s, static_cast<std::size_t>(0.211 * kRate)), 0);
    }
}

TEST(Synth, PitchAndGlideAreWhatTheClipSays)
{
    ClipDesc c = clip("sine", 1000.0f);
    c.attack = 0.0f;
    c.decay = 0.0f; // full level throughout
    c.length = 0.5f;
    auto s = synthesize(c, kRate);
    // A 1 kHz tone crosses zero about 2000 times a second.
    EXPECT_NEAR(crossings(s, 0, s.size()), 1000, 4);

    c.pitchEnd = 2000.0f;
    s = synthesize(c, kRate);
    const std::size_t tenth = s.size() / 10;
    const int early = crossings(s, 0, tenth);
    const int late = crossings(s, s.size() - tenth, s.size());
    EXPECT_NEAR(static_cast<double>(late) / early, 2.0 * std::pow(2.0, -0.1), 0.1); // log glide: ends near 2x
}

TEST(Synth, NoiseIsTheSameEveryRunAndNotATone)
{
    const ClipDesc c = clip("noise", 4000.0f);
    const auto a = synthesize(c, kRate);
    EXPECT_EQ(a, synthesize(c, kRate));
    // Held for one period of `pitch`: about 4000 new values a second, so many
    // distinct sample values.
    std::vector<std::int16_t> sorted(a.begin(), a.begin() + 2000);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GT(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 100);
}

TEST(Synth, OutOfRangeNumbersAreClampedNotTrusted)
{
    struct Case {
        const char* what;
        ClipDesc clip;
        std::size_t maxSamples;
    };
    ClipDesc nanPitch = clip("sine", std::nanf(""));
    ClipDesc huge = clip("saw", 1e9f, 1e9f);
    ClipDesc longClip = clip("triangle", 300.0f);
    longClip.length = 60.0f;
    ClipDesc negative = clip("square", 300.0f);
    negative.attack = -1.0f;
    negative.decay = -1.0f;
    negative.volume = 7.0f;
    ClipDesc unknownWave = clip("kazoo", 300.0f);
    const Case cases[] = {
        {"nan pitch", nanPitch, 11025},
        {"pitch above nyquist", huge, 11025},
        {"a minute long", longClip, static_cast<std::size_t>(platform::kMaxClipSeconds) * kRate},
        {"negative envelope, volume 7", negative, 11025},
        {"unknown wave plays as sine", unknownWave, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = synthesize(c.clip, kRate);
        EXPECT_LE(s.size(), c.maxSamples);
        EXPECT_LE(peak(s), 32767);
    }
    ClipDesc empty = clip("sine", 440.0f);
    empty.length = 0.0f;
    EXPECT_TRUE(synthesize(empty, kRate).empty());
    EXPECT_TRUE(synthesize(clip("sine", 440.0f), 0).empty());
}

} // namespace
