// The drag hint of a level that teaches the control: a finger stroking
// downward over an arrow, with the caption "Drag down to climb". It shows
// once the title has started play and the gates are in, fades when the
// player first climbs, and comes back after a drag the wrong way (the finger
// going up without the view climbing) or a few seconds without a touch. It
// only reads the level's statics; on other levels it stays out of view.
#pragma once

#include "engine/Behaviour.h"

class level_hint : public engine::Behaviour {
public:
    int hint_level = 1; // the level number that shows the hint

    void onStart() override;
    void onUpdate() override;

    bool wanted() const { return shown; } // the hint is showing or fading in
    float alpha() const { return fade; }

private:
    static constexpr float kClimb = 0.6f;      // view rise within one press that counts as a climb
    static constexpr float kWrongWay = 0.4f;   // finger rise within one press, with no climb, that counts as wrong
    static constexpr float kIdle = 4.0f;       // seconds without a touch before the hint comes back
    static constexpr float kAfterStart = 1.5f; // the falling title is below the hint by then
    static constexpr float kFadeRate = 3.0f;   // alpha per second
    static constexpr float kStroke = 1.1f;     // the finger's travel
    static constexpr float kCycle = 1.5f;      // seconds of one stroke and its pause
    static constexpr float kAway = 40.0f;      // parked this far aside while hidden, out of the draw list

    void place(float seconds);

    engine::Object* finger = nullptr;
    engine::Object* arrow = nullptr;
    engine::Object* arrowHead = nullptr;
    engine::Object* label = nullptr;
    float restX = 0.0f;
    bool started = false;    // the title's start flag was seen (it drops when the title goes)
    bool introduced = false; // shown for the first time
    float sinceStart = 0.0f;
    bool shown = false;
    bool held = false;
    float pressCamY = 0.0f;
    float pressFingerY = 0.0f;
    float idle = 0.0f;
    float fade = 0.0f;
    float phase = 0.0f;
};
