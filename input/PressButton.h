// The press-button machine that every menu and pause-overlay button runs. It
// follows the pointer state the camera publishes, sinks by `svig` while
// pressed, springs back on release, waits `delay_click` and then raises its
// class's click flag for exactly one frame; the screen's controller reads the
// flag. A button reacts only while it is on screen. The classes differ only
// in their flag, the time base of the delay and whether they clear the flag
// when destroyed: PressButtonClass below binds those per class.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

// Which frame time the delay counts.
enum class ClickTime { Unscaled, Scaled };
// Whether destroying a button clears its class's flag.
enum class ClickOnDestroy { Clear, Keep };

class PressButton : public engine::Behaviour {
public:
    float svig = 0.0f;        // press offset, right and down, in local units
    float delay_click = 0.0f; // seconds from the spring-back to the click

    void onStart() override;
    void onUpdate() override;
    void onBecameVisible() override;
    void onBecameInvisible() override;
    void onDestroy() override;

protected:
    PressButton(bool& clickd, ClickTime timeBase, ClickOnDestroy onDestroy)
        : clickd_(clickd), timeBase_(timeBase), onDestroy_(onDestroy)
    {
    }

private:
    bool& clickd_; // the class's flag
    ClickTime timeBase_;
    ClickOnDestroy onDestroy_;

    int caseSwitch = 0; // 0 reset, 1 armed, 2 press, 3 held, 4 release, 5 delay, 6 click
    engine::Vec3 but_pos;
    engine::Vec3 but_pos_start;
    engine::Vec2 but_scal;
    float mous_x = 0.0f;
    float mous_y = 0.0f;
    bool mouse_en = false;
    float clickt = 0.0f;
};

// One button class: its own click flag `clickd` (one per class, shared by
// all its objects), its time base and its clearing rule.
template <class Self, ClickTime Time, ClickOnDestroy OnDestroy> class PressButtonClass : public PressButton {
public:
    inline static bool clickd = false;

protected:
    PressButtonClass() : PressButton(clickd, Time, OnDestroy) {}
};
