#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/Mixer.h"

namespace {

using desktop::Mixer;
using Samples = std::vector<std::int16_t>;

// Mixes `frames` stereo frames into a buffer that starts out as noise, so a
// frame the mixer forgets to write shows up.
Samples mixed(Mixer& mixer, int frames)
{
    Samples out(static_cast<std::size_t>(2 * frames), 12345);
    mixer.mix(out.data(), frames);
    return out;
}

// The left channel, after checking the right one matches it.
Samples left(const Samples& stereo)
{
    Samples l;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        EXPECT_EQ(stereo[i], stereo[i + 1]) << "frame " << i / 2;
        l.push_back(stereo[i]);
    }
    return l;
}

Samples ramp(int n, int from, int step)
{
    Samples s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<std::int16_t>(from + i * step));
    }
    return s;
}

TEST(Mixer, NothingPlayingIsSilence)
{
    Mixer empty;
    EXPECT_EQ(left(mixed(empty, 100)), Samples(100, 0));
    Mixer idle;
    idle.add(Samples(50, 1000));
    EXPECT_FALSE(idle.anyPlaying());
    EXPECT_EQ(left(mixed(idle, 100)), Samples(100, 0));
}

// A clip that ends inside a buffer is followed by silence, and one longer
// than a buffer carries on in the next; lengths and buffers straddle the
// mixer's internal stretch of 256 frames.
TEST(Mixer, AClipPlaysOutOverBuffersAndEndsInSilence)
{
    struct Case {
        int clip;
        int buffer;
    };
    for (const Case c : {Case{10, 64}, Case{300, 512}, Case{600, 256}, Case{700, 1000}, Case{512, 512}}) {
        SCOPED_TRACE(testing::Message() << "clip " << c.clip << ", buffer " << c.buffer);
        Mixer mixer;
        const Samples clip = ramp(c.clip, -300, 1);
        const int v = mixer.add(clip);
        mixer.play(v);
        Samples heard;
        for (int i = 0; i < 3 * (c.clip / c.buffer + 1); ++i) {
            const Samples l = left(mixed(mixer, c.buffer));
            heard.insert(heard.end(), l.begin(), l.end());
        }
        ASSERT_GE(heard.size(), clip.size());
        EXPECT_EQ(Samples(heard.begin(), heard.begin() + c.clip), clip);
        EXPECT_EQ(Samples(heard.begin() + c.clip, heard.end()), Samples(heard.size() - clip.size(), 0));
        EXPECT_FALSE(mixer.playing(v));
    }
}

// Overlapping clips add up; past full scale they flatten at the limit
// instead of wrapping round to the other sign.
TEST(Mixer, OverlappingClipsAddAndSaturate)
{
    struct Case {
        std::int16_t a, b, c;
        std::int16_t want;
    };
    constexpr std::int16_t kMax = std::numeric_limits<std::int16_t>::max();
    constexpr std::int16_t kMin = std::numeric_limits<std::int16_t>::min();
    for (const Case c : {Case{1000, 2000, 0, 3000}, Case{1000, -3000, 0, -2000}, Case{30000, 30000, 0, kMax},
                         Case{-30000, -30000, 0, kMin}, Case{kMax, kMax, kMax, kMax}, Case{kMin, kMin, kMin, kMin},
                         Case{kMax, kMin, 1, 0}, Case{20000, 20000, -15000, 25000}}) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b << " + " << c.c);
        Mixer mixer;
        for (const std::int16_t s : {c.a, c.b, c.c}) {
            mixer.play(mixer.add(Samples(8, s)));
        }
        EXPECT_EQ(left(mixed(mixer, 8)), Samples(8, c.want));
    }
}

TEST(Mixer, ClipsStartedAtDifferentTimesOverlapWhereTheyMeet)
{
    Mixer mixer;
    const int a = mixer.add(Samples(6, 100));
    const int b = mixer.add(Samples(6, 10));
    mixer.play(a);
    Samples first = left(mixed(mixer, 4));
    mixer.play(b);
    Samples second = left(mixed(mixer, 8));
    EXPECT_EQ(first, Samples(4, 100));
    EXPECT_EQ(second, (Samples{110, 110, 10, 10, 10, 10, 0, 0}));
}

TEST(Mixer, PlayingAgainRestartsInsteadOfStacking)
{
    Mixer mixer;
    const int v = mixer.add(ramp(6, 1, 1));
    mixer.play(v);
    EXPECT_EQ(left(mixed(mixer, 3)), (Samples{1, 2, 3}));
    mixer.play(v);
    EXPECT_EQ(left(mixed(mixer, 8)), (Samples{1, 2, 3, 4, 5, 6, 0, 0}));
    mixer.play(v);
    mixer.stopAll();
    EXPECT_FALSE(mixer.anyPlaying());
    EXPECT_EQ(left(mixed(mixer, 4)), Samples(4, 0));
    mixer.play(-1); // unknown voices are ignored
    mixer.play(7);
    EXPECT_FALSE(mixer.playing(7));
    EXPECT_FALSE(mixer.anyPlaying());
}

TEST(Mixer, TheVolumeScalesTheMix)
{
    struct Case {
        float volume;
        float kept; // what setVolume keeps
        std::int16_t want;
    };
    for (const Case c : {Case{1.0f, 1.0f, 20000}, Case{0.5f, 0.5f, 10000}, Case{0.25f, 0.25f, 5000},
                         Case{0.0f, 0.0f, 0}, Case{2.0f, 1.0f, 20000}, Case{-1.0f, 0.0f, 0}, Case{NAN, 0.0f, 0}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume);
        Mixer mixer;
        mixer.setVolume(c.volume);
        EXPECT_FLOAT_EQ(mixer.volume(), c.kept);
        mixer.play(mixer.add(Samples(4, 20000)));
        mixer.play(mixer.add(Samples(4, -40)));
        const std::int16_t want = static_cast<std::int16_t>(std::lround((20000 - 40) * c.kept));
        EXPECT_EQ(left(mixed(mixer, 4)), Samples(4, want));
    }
    // Saturation comes after the volume: two loud clips at half volume are
    // not flattened.
    Mixer mixer;
    mixer.setVolume(0.5f);
    mixer.play(mixer.add(Samples(4, 30000)));
    mixer.play(mixer.add(Samples(4, 30000)));
    EXPECT_EQ(left(mixed(mixer, 4)), Samples(4, 30000));
}

} // namespace
