#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/desktop/SdlAudio.h"

namespace {

using desktop::SdlAudio;

// The dummy driver (chosen in TestScenes.cpp) keeps real time, so a clip
// plays out in about its length.
bool playsOut(const SdlAudio& audio)
{
    const std::uint64_t deadline = SDL_GetTicks64() + 5000;
    while (audio.anyPlaying() && SDL_GetTicks64() < deadline) {
        SDL_Delay(5);
    }
    return !audio.anyPlaying();
}

// Clips and the volume set while the device is closed belong to the mixer,
// not the device: the clip that reopens it plays them. Only a known clip
// reopens it.
TEST(SdlAudio, ClipsLoadedWhileClosedPlayOnceTheDeviceReopens)
{
    std::vector<std::string> lines;
    {
        SdlAudio audio([&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(audio.active()) << (lines.empty() ? "" : lines.front());
        audio.update(SDL_GetTicks64() + SdlAudio::kCloseAfterMs + 1);
        ASSERT_FALSE(audio.deviceOpen());

        engine::ClipDesc tick;
        tick.name = "tick";
        tick.length = 0.05f;
        engine::ClipDesc empty;
        empty.name = "empty";
        empty.length = 0.0f;
        audio.loadClips({tick, empty});
        audio.setVolume(0.5f);
        EXPECT_FALSE(audio.deviceOpen());

        audio.play("nope");
        audio.play("empty"); // nothing to hear: not a clip
        EXPECT_FALSE(audio.deviceOpen());
        audio.play("tick");
        EXPECT_TRUE(audio.deviceOpen());
        EXPECT_TRUE(audio.playing("tick"));
        EXPECT_FLOAT_EQ(audio.volume(), 0.5f);
        EXPECT_TRUE(playsOut(audio));
        EXPECT_GE(audio.lastReopenMs(), 0.0);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"audio: no clip \"nope\"", "audio: no clip \"empty\""}));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace
