// Turns a clip's few numbers (wave, pitch sweep, envelope, length, volume)
// into 16-bit mono samples, so the desktop plays the same sounds the scene
// data describes with no audio files at all.
//
// The envelope rises linearly over `attack`, then falls to silence over
// `decay` on a squared curve (a soft, plucked tail); what is left of `length`
// after that is silence. The last 3 ms always fade to zero so a clip cut short
// by its length does not click. The pitch glides from `pitch` to `pitchEnd` on
// a log scale (an even glide to the ear). Noise is white noise held for one
// period of `pitch`, so a lower pitch gives a darker noise; it comes from a
// fixed seed, so a clip sounds the same every run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Platform.h"

namespace platform {

inline constexpr int kMaxClipSeconds = 5;

// Samples at `sampleRate`; empty for a clip with no length. Values outside
// the loader's ranges are clamped rather than trusted.
std::vector<std::int16_t> synthesize(const engine::ClipDesc& clip, int sampleRate);

} // namespace platform
