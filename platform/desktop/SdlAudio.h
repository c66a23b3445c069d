// Sound through SDL's own audio device: every clip is synthesized once when
// the scenes' sounds file is loaded and gets a voice of its own in our Mixer,
// so playing a clip again restarts it instead of stacking copies, and all the
// clips can sound at once. SDL's audio callback mixes straight into the
// device's buffer; the main thread changes the mixer only under
// SDL_LockAudioDevice. Without an audio device the game runs silent: one
// "audio:" line says so and every call becomes a no-op.
//
// SDL's audio thread wakes for every buffer even in silence, and keeps doing
// so while a device is paused, so after kCloseAfterMs with nothing playing
// the device is closed, and opened again (same format; the clips and the
// volume live in the mixer) by the next clip that plays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "platform/desktop/Mixer.h"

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
    bool deviceOpen() const { return device_ != 0; }
    // How long the last reopening took, in milliseconds (-1: none yet).
    double lastReopenMs() const { return lastReopenMs_; }
    int sampleRate() const { return rate_; }
    // The mixer voice a clip plays on, or -1.
    int channelOf(const std::string& clip) const;
    bool playing(const std::string& clip) const;
    bool anyPlaying() const;
    float volume() const { return volume_; }

private:
    bool openDevice();
    void closeDevice();

    Log log_;
    bool open_ = false;
    std::uint32_t device_ = 0;     // SDL_AudioDeviceID, 0 while closed
    std::uint64_t quietSince_ = 0; // when nothing was last seen playing, in SDL ticks
    double lastReopenMs_ = -1.0;
    bool reopenReported_ = false;
    int rate_ = 0;
    float volume_ = 1.0f;
    Mixer mixer_; // read by the audio thread while device_ is open
    std::map<std::string, int> voices_;
    std::map<std::string, bool> unknownReported_;
};

} // namespace desktop
