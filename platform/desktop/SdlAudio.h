// Sound through SDL2_mixer: every clip is synthesized once when the scenes'
// sounds file is loaded, and gets a mixer channel of its own, so playing a
// clip again restarts it instead of stacking copies. The listener volume is
// the mixer's master volume. Without an audio device the game runs silent:
// one "audio:" line says so and every call becomes a no-op.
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

    bool active() const { return open_; }
    int sampleRate() const { return rate_; }
    // The mixer channel a clip plays on, or -1.
    int channelOf(const std::string& clip) const;
    bool playing(const std::string& clip) const;
    float volume() const { return volume_; }

private:
    void freeClips();

    struct Clip {
        std::vector<std::int16_t> samples; // interleaved stereo, owned here
        Mix_Chunk* chunk = nullptr;
        int channel = -1;
    };

    Log log_;
    bool open_ = false;
    int rate_ = 0;
    float volume_ = 1.0f;
    std::map<std::string, Clip> clips_;
    std::map<std::string, bool> unknownReported_;
};

} // namespace desktop
