// The level's sound cues that follow a pulse flag. The objects whose events
// the cues mark (the ball, the star catcher, the level title) only raise
// one-frame flags; each cue object watches one flag and plays its own clip
// from the start whenever it sees the flag up. A pulse is up for exactly one
// of any reader's steps, so each event plays its cue once, and a cue still
// sounding when the next event comes starts over. The six classes differ
// only in the flag they follow.
#pragma once

#include "engine/Behaviour.h"
#include "level/Star_save.h"
#include "level/Text_Level.h"
#include "level/bell.h"

template <const bool* Flag> class PulseSound : public engine::Behaviour {
public:
    void onUpdate() override
    {
        if (*Flag) {
            object().playSound();
        }
    }
};

// clang-format off
class sound_ball final : public PulseSound<&bell::sound_ball> {};           // the ball turned at a block
class sound_kit final : public PulseSound<&bell::sound_kit> {};             // the ball took a save pickup
class sound_level final : public PulseSound<&Text_Level::sound_level> {};   // the level title came down
class sound_save final : public PulseSound<&bell::sound_save> {};           // a save turned the ball at the edge
class sound_star final : public PulseSound<&bell::sound_star> {};           // the ball touched a star
class sound_star_save final : public PulseSound<&Star_save::sound_star_save> {}; // the catcher caught a star
// clang-format on
