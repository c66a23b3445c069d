// The desktop's sound mixer: a voice per clip, summed into 16-bit stereo at
// the listener's volume and clipped with saturation, so loud overlaps flatten
// instead of wrapping round. It knows nothing of SDL: SdlAudio calls mix()
// from the audio callback, under the device lock, and the tests call it on
// plain buffers. mix() never allocates; everything it touches is made by
// add() on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

class Mixer {
public:
    // Adds a clip of mono samples and returns its voice.
    int add(std::vector<std::int16_t> samples);
    int voices() const { return static_cast<int>(voices_.size()); }

    // Starts a voice from its first sample; a voice already playing restarts
    // rather than stacking a second copy. An unknown voice is ignored.
    void play(int voice);
    void stopAll();
    bool playing(int voice) const;
    bool anyPlaying() const;

    // The listener volume, 0..1 (outside values are clamped, NaN is silence).
    void setVolume(float volume);
    float volume() const { return volume_; }

    // Writes `frames` interleaved stereo frames: every playing voice summed,
    // scaled by the volume, saturated; silence where nothing plays.
    void mix(std::int16_t* stereo, int frames);

private:
    struct Voice {
        std::vector<std::int16_t> samples;
        std::size_t next = 0; // == samples.size() when not playing
    };

    std::vector<Voice> voices_;
    float volume_ = 1.0f;
    std::int32_t gain_ = kUnity; // volume_ in 1/kUnity steps

    static constexpr std::int32_t kUnity = 1 << 16;
};

} // namespace desktop
