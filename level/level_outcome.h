// What a level's close says while the gates slide out. A lost ball leaves a
// short red mark at the edge it flew past and the caption "Ball lost"; a win
// shows "Level complete" and, when the first win paid credits, each grant as
// its own icon (a ring for saves, a star for star credits) with its number.
// The band sits below the view's centre, where the finish line never is (the
// view stops climbing with the finish at its centre). It reads the ball's
// statics and the stored mark of paid levels, and changes nothing.
#pragma once

#include "engine/Behaviour.h"

class level_outcome : public engine::Behaviour {
public:
    int reward_kit = 0;  // save credits the level's first win pays
    int reward_star = 0; // star credits the level's first win pays

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

    enum class Shown { Nothing, Lost, Won };
    Shown shown() const { return what; }

private:
    static constexpr float kFadeIn = 0.25f;  // unscaled seconds to full
    static constexpr float kMarkHold = 0.9f; // the edge mark fades after this
    static constexpr float kMarkFade = 0.6f;
    static constexpr float kMarkX = 2.3f; // inside the gate line, in view on every screen
    static constexpr float kBelowCentre = -1.3f;
    static constexpr float kPlateAlpha = 0.85f; // the caption's plate keeps it readable over the walls
    static constexpr float kAway = 40.0f;       // parked this far aside while hidden

    void showAll(float alpha);
    void placeIcons();

    int level_number = 0;
    int paid_mark = 0; // the stored mark of paid levels at the start
    bool paid = false; // this close's win was paid
    Shown what = Shown::Nothing;
    float seconds = 0.0f;
    float restX = 0.0f;
};
