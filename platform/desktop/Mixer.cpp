#include "platform/desktop/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace desktop {

namespace {

// Voices are summed a stretch at a time into a stack buffer, so mix() needs
// no scratch memory of its own.
constexpr int kStretch = 256;

} // namespace

int Mixer::add(std::vector<std::int16_t> samples)
{
    Voice v;
    v.samples = std::move(samples);
    v.next = v.samples.size();
    voices_.push_back(std::move(v));
    return voices() - 1;
}

void Mixer::play(int voice)
{
    if (voice >= 0 && voice < voices()) {
        voices_[static_cast<std::size_t>(voice)].next = 0;
    }
}

void Mixer::stopAll()
{
    for (Voice& v : voices_) {
        v.next = v.samples.size();
    }
}

bool Mixer::playing(int voice) const
{
    if (voice < 0 || voice >= voices()) {
        return false;
    }
    const Voice& v = voices_[static_cast<std::size_t>(voice)];
    return v.next < v.samples.size();
}

bool Mixer::anyPlaying() const
{
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.next < v.samples.size(); });
}

void Mixer::setVolume(float volume)
{
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    gain_ = static_cast<std::int32_t>(std::lround(volume_ * kUnity));
}

void Mixer::mix(std::int16_t* stereo, int frames)
{
    std::int32_t sum[kStretch];
    for (int done = 0; done < frames; done += kStretch) {
        const int n = std::min(kStretch, frames - done);
        std::fill(sum, sum + n, 0);
        bool silent = true;
        for (Voice& v : voices_) {
            const std::size_t left = v.samples.size() - v.next;
            const int take = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(n)));
            const std::int16_t* from = v.samples.data() + v.next;
            for (int i = 0; i < take; ++i) {
                sum[i] += from[i];
            }
            v.next += static_cast<std::size_t>(take);
            silent = silent && take == 0;
        }
        std::int16_t* out = stereo + 2 * static_cast<std::ptrdiff_t>(done);
        if (silent) {
            // Most of the time nothing plays: the device still asks for a
            // buffer every few milliseconds, and scaling zeros costs more.
            std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(n), std::int16_t{0});
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // 64 bits: a sum of several full-scale voices times unity gain
            // does not fit in 32.
            const std::int64_t scaled = (static_cast<std::int64_t>(sum[i]) * gain_) / kUnity;
            const auto s = static_cast<std::int16_t>(std::clamp<std::int64_t>(
                scaled, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
            out[2 * i] = s;
            out[2 * i + 1] = s;
        }
    }
}

} // namespace desktop
