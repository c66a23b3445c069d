// The star catcher: a bar under the camera just above the lower edge of the
// view. While star credits remain it catches each star that scrolls through
// it, spends one credit and counts the star toward the level's target. It
// takes the stored balance when the level starts; only a win writes the
// balance back (the ball does that), so a lost attempt costs nothing. This
// class owns the catcher's shared statics; with no catcher in a scene they
// keep their last values (0 at start).
#pragma once

#include <string>

#include "engine/Behaviour.h"

class Star_save : public engine::Behaviour {
public:
    inline static int star_bay_n = 0;           // star credits left in this level
    inline static int star_save_sum = 0;        // stars caught in this level
    inline static bool sound_star_save = false; // pulse: a star was caught

    void onStart() override;
    void onUpdate() override;
    void onContact(engine::Object& other, const std::string& tag) override;
    void onDestroy() override;

private:
    static constexpr float kAboveLine = 0.65f; // below the drag line, just above the view's edge
    static constexpr float kAlphaOn = 0.5f;

    float z_start = 0.0f;
    bool sound_i = false;
};
