// Sound through SDL2_mixer: every clip is synthesized once when the scenes'
// sounds file is loaded, and gets a mixer channel of its own, so playing a
// clip again restarts it instead of stacking copies. The listener volume is
// the mixer's master volume. Without an audio device the game runs silent:
// one "audio:" line says so and every call becomes a no-op.
//
// SDL's audio thread wakes for every buffer even in silence, and keeps doing
// so while a device is paused, so after kCloseAfterMs with nothing playing
// the device is closed, and opened again (same format, volume and channels;
// the clips stay synthesized) by the next clip that plays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Platform.h"

struct Mix_Chunk;

namespace desktop {

class SdlAudio final : public engine::Audio {
public:
    using Log = std::function<void(const std::string&)>;
    // Opens the default device (needs SDL_INIT_AUDIO to have been tried; a
    // failed init is just another way of having no device).
    explicit SdlAudio(Log log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void loadClips(const std::vector<engine::ClipDesc>& clips) override;
    void play(const std::string& clip) override;
    void setVolume(float volume) override;

    static constexpr std::uint64_t kCloseAfterMs = 3000;
    // Closes the device once nothing has played for kCloseAfterMs; call it
    // every frame with SDL_GetTicks64().
    void update(std::uint64_t nowMs);

    // There is an audio device (open, or closed while silent).
    bool active() const { return open_; }
    // The device is open now.
    bool deviceOpen() const { return deviceOpen_; }
    // How long the last reopening took, in milliseconds (-1: none yet).
    double lastReopenMs() const { return lastReopenMs_; }
    int sampleRate() const { return rate_; }
    // The mixer channel a clip plays on, or -1.
    int channelOf(const std::string& clip) const;
    bool playing(const std::string& clip) const;
    float volume() const { return volume_; }

private:
    void freeClips();
    bool openDevice();

    struct Clip {
        std::vector<std::int16_t> samples; // interleaved stereo, owned here
        Mix_Chunk* chunk = nullptr;
        int channel = -1;
    };

    Log log_;
    bool open_ = false;
    bool deviceOpen_ = false;
    std::uint64_t quietSince_ = 0; // when nothing was last seen playing, in SDL ticks
    double lastReopenMs_ = -1.0;
    bool reopenReported_ = false;
    int channels_ = 1;
    int rate_ = 0;
    float volume_ = 1.0f;
    std::map<std::string, Clip> clips_;
    std::map<std::string, bool> unknownReported_;
};

} // namespace desktop
