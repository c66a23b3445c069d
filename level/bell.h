// The ball. It shuttles sideways at the level's speed under the camera, turns
// back at blocks, is saved or lost past the field's edges, counts stars and
// save pickups, and on a win stores the player's progress and credit
// balances. It owns the level-state statics the other objects of a level read.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class bell : public engine::Behaviour {
public:
    inline static int level_n = 0;          // scene index of the level being played
    inline static int level_text = 0;       // level number shown, 1 for the first level
    inline static bool Level_close = false; // lost or won
    inline static bool Level_new = false;   // won
    inline static bool save_left = false;   // one frame: a save turned the ball at the left edge
    inline static bool save_right = false;  // one frame: a save turned the ball at the right edge
    inline static bool bell_direct = false; // moving right
    inline static int star_n_all = 0;       // stars touched plus stars caught
    inline static int kit_n = 0;            // pickups collected and not yet spent
    inline static int kit_bay_3 = 0;        // credits carried into the level, not yet spent
    inline static int kit_bay_n = 0;        // credits held in reserve
    inline static bool sound_ball = false;  // pulse: turned at a block
    inline static bool sound_star = false;  // pulse: touched a star
    inline static bool sound_kit = false;   // pulse: collected a pickup
    inline static bool sound_save = false;  // the frame of a save

    void onStart() override;
    void onUpdate() override;
    void onContact(engine::Object& other, const std::string& tag) override;
    void onDestroy() override;

    // The field's edges (public for tools that forecast the ball).
    static constexpr float x_save = 2.423f; // moving outward past this, a save turns the ball
    static constexpr float x_out = 2.197f;  // moving outward past this, blocks are ignored
    static constexpr float x_otsk = 1.96f;  // past this on the side being left, blocks are ignored
    static constexpr float x_dead = 4.0f;   // past this the ball is lost

private:
    static constexpr int kKitCarry = 3; // credits a level may draw on

    float bell_x = 0.0f;
    float bell_z = 0.0f;
    int znak = 1;
    bool triger_off = false;
    int star_n = 0;
    bool sound_ball_i = false;
    bool sound_star_i = false;
    bool sound_kit_i = false;
    bool Level_start = false;
};
