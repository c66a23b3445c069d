#include "platform/desktop/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/common/Synth.h"

namespace desktop {

namespace {

constexpr int kRate = 44100;
// Small enough that a bounce sounds with the frame it happens in (about 12 ms).
constexpr int kBufferFrames = 512;

} // namespace

SdlAudio::SdlAudio(Log log) : log_(std::move(log))
{
    std::string why;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (!openDevice()) {
        why = Mix_GetError();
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
    freeClips();
    if (deviceOpen_) {
        Mix_CloseAudio();
    }
}

bool SdlAudio::openDevice()
{
    // No changes allowed: SDL converts to the device, so the synthesized
    // samples always match the format the mixer was opened with.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
        return false;
    }
    deviceOpen_ = true;
    if (open_) {
        Mix_AllocateChannels(channels_);
        Mix_MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    }
    return true;
}

void SdlAudio::update(std::uint64_t nowMs)
{
    if (!deviceOpen_) {
        return;
    }
    if (Mix_Playing(-1) > 0) {
        quietSince_ = nowMs;
    } else if (nowMs >= quietSince_ + kCloseAfterMs) {
        Mix_CloseAudio();
        deviceOpen_ = false;
    }
}

void SdlAudio::freeClips()
{
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
    }
    for (auto& [name, clip] : clips_) {
        if (clip.chunk != nullptr) {
            Mix_FreeChunk(clip.chunk);
        }
    }
    clips_.clear();
}

void SdlAudio::loadClips(const std::vector<engine::ClipDesc>& clips)
{
    freeClips();
    if (!open_ || (!deviceOpen_ && !openDevice())) {
        return;
    }
    quietSince_ = SDL_GetTicks64();
    int channel = 0;
    for (const engine::ClipDesc& desc : clips) {
        Clip& c = clips_[desc.name];
        const std::vector<std::int16_t> mono = platform::synthesize(desc, rate_);
        if (mono.empty()) {
            continue;
        }
        c.samples.resize(mono.size() * 2);
        for (std::size_t i = 0; i < mono.size(); ++i) {
            c.samples[2 * i] = mono[i];
            c.samples[2 * i + 1] = mono[i];
        }
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                    static_cast<Uint32>(c.samples.size() * sizeof(std::int16_t)));
        c.channel = c.chunk != nullptr ? channel++ : -1;
    }
    channels_ = std::max(channel, 1);
    if (deviceOpen_) {
        Mix_AllocateChannels(channels_);
    }
    setVolume(volume_);
}

void SdlAudio::play(const std::string& clip)
{
    if (!open_) {
        return;
    }
    auto it = clips_.find(clip);
    if (it == clips_.end() || it->second.chunk == nullptr) {
        if (log_ && !unknownReported_[clip]) {
            log_("audio: no clip \"" + clip + "\"");
        }
        unknownReported_[clip] = true;
        return;
    }
    if (!deviceOpen_) {
        const std::uint64_t start = SDL_GetPerformanceCounter();
        if (!openDevice()) {
            if (log_ && !reopenReported_) {
                log_(std::string("audio: cannot open the audio device again (") + Mix_GetError() + "); running silent");
            }
            reopenReported_ = true;
            return;
        }
        lastReopenMs_ = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    }
    quietSince_ = SDL_GetTicks64();
    // Playing on the clip's own channel halts what it was playing first.
    Mix_PlayChannel(it->second.channel, it->second.chunk, 0);
}

void SdlAudio::setVolume(float volume)
{
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (deviceOpen_) {
        Mix_MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    }
}

int SdlAudio::channelOf(const std::string& clip) const
{
    auto it = clips_.find(clip);
    return it == clips_.end() ? -1 : it->second.channel;
}

bool SdlAudio::playing(const std::string& clip) const
{
    const int ch = channelOf(clip);
    return deviceOpen_ && ch >= 0 && Mix_Playing(ch) != 0;
}

} // namespace desktop
