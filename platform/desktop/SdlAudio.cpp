#include "platform/desktop/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <SDL.h>

#include "platform/common/Synth.h"

namespace desktop {

namespace {

constexpr int kRate = 44100;
// Small enough that a bounce sounds with the frame it happens in (about 12 ms).
constexpr int kBufferFrames = 512;

void SDLCALL fill(void* mixer, Uint8* stream, int bytes)
{
    // The device was opened with no changes allowed, so the buffer is always
    // 16-bit stereo: four bytes a frame.
    static_cast<Mixer*>(mixer)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

// Holds the audio thread off the mixer while the main thread changes it; a
// no-op while the device is closed, when there is no audio thread.
class DeviceLock {
public:
    explicit DeviceLock(std::uint32_t device) : device_(device)
    {
        if (device_ != 0) {
            SDL_LockAudioDevice(device_);
        }
    }
    ~DeviceLock()
    {
        if (device_ != 0) {
            SDL_UnlockAudioDevice(device_);
        }
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    std::uint32_t device_;
};

} // namespace

SdlAudio::SdlAudio(Log log) : log_(std::move(log))
{
    std::string why;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (!openDevice()) {
        why = SDL_GetError();
    } else {
        open_ = true;
        rate_ = kRate;
        quietSince_ = SDL_GetTicks64();
    }
    if (!open_ && log_) {
        log_("audio: no audio device (" + why + "); running silent");
    }
}

SdlAudio::~SdlAudio()
{
    // Closing waits for the callback, so the mixer is ours alone after it.
    closeDevice();
}

bool SdlAudio::openDevice()
{
    // No changes allowed: SDL converts to the device, so the mixer always
    // writes the format it was opened with.
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = fill;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::closeDevice()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void SdlAudio::update(std::uint64_t nowMs)
{
    if (device_ == 0) {
        return;
    }
    if (anyPlaying()) {
        quietSince_ = nowMs;
    } else if (nowMs >= quietSince_ + kCloseAfterMs) {
        closeDevice();
    }
}

void SdlAudio::loadClips(const std::vector<engine::ClipDesc>& clips)
{
    voices_.clear();
    if (!open_) {
        return;
    }
    // Synthesized into a mixer of their own, outside the lock; the audio
    // thread waits only for the swap, and the old clips are freed after it.
    Mixer fresh;
    fresh.setVolume(volume_);
    for (const engine::ClipDesc& desc : clips) {
        std::vector<std::int16_t> samples = platform::synthesize(desc, rate_);
        voices_[desc.name] = samples.empty() ? -1 : fresh.add(std::move(samples));
    }
    {
        const DeviceLock lock(device_);
        std::swap(mixer_, fresh);
    }
    quietSince_ = SDL_GetTicks64();
}

void SdlAudio::play(const std::string& clip)
{
    if (!open_) {
        return;
    }
    auto it = voices_.find(clip);
    if (it == voices_.end() || it->second < 0) {
        if (log_ && !unknownReported_[clip]) {
            log_("audio: no clip \"" + clip + "\"");
        }
        unknownReported_[clip] = true;
        return;
    }
    if (device_ == 0) {
        const std::uint64_t start = SDL_GetPerformanceCounter();
        if (!openDevice()) {
            if (log_ && !reopenReported_) {
                log_(std::string("audio: cannot open the audio device again (") + SDL_GetError() + "); running silent");
            }
            reopenReported_ = true;
            return;
        }
        lastReopenMs_ = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    }
    quietSince_ = SDL_GetTicks64();
    const DeviceLock lock(device_);
    mixer_.play(it->second);
}

void SdlAudio::setVolume(float volume)
{
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    const DeviceLock lock(device_);
    mixer_.setVolume(volume_);
}

int SdlAudio::channelOf(const std::string& clip) const
{
    auto it = voices_.find(clip);
    return it == voices_.end() ? -1 : it->second;
}

bool SdlAudio::playing(const std::string& clip) const
{
    const int voice = channelOf(clip);
    const DeviceLock lock(device_);
    return device_ != 0 && mixer_.playing(voice);
}

bool SdlAudio::anyPlaying() const
{
    const DeviceLock lock(device_);
    return device_ != 0 && mixer_.anyPlaying();
}

} // namespace desktop
