// The level title: the word "Level" in the label language over the level's
// number. It falls down the view on unscaled time, gives the level-sound
// pulse as it passes one height, starts play as it passes a lower one, and
// removes itself once it has fallen well below the view.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class Text_Level : public engine::Behaviour {
public:
    inline static bool Level_start = false; // play has started
    inline static bool sound_level = false; // pulse: the title passed the level-sound height

    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    static constexpr float speed = 4.0f; // world units per unscaled second
    static constexpr float kYSound = 4.5f;
    static constexpr float kYStart = 3.0f;
    static constexpr float kRemoveDelay = 1.0f;

    int level_n = 0;
    float text_x_start = 0.0f;
    float text_z_start = 0.0f;
    float text_y_start = 0.0f;
    float text_y = 0.0f;
    bool sound_start = false;
    std::string text;
};
