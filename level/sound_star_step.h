// The rising chime of the stars: beside the star's own cue, each star the
// ball touches in a level plays a chime one step higher than the last
// ("level_star_step_1" up to the top step, where later stars stay). It
// stands with the other cue objects, so it sounds in the star cue's frame.
#pragma once

#include "engine/Behaviour.h"

class sound_star_step : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    int step() const { return touched; } // the last step played, 0 before the first star
    static constexpr int kSteps = 6;

private:
    int touched = 0;
};
