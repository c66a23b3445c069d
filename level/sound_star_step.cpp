/*
 * Counts the updates that find the star flag up and picks the sound by that count, held at 6.
 */
#include "level/sound_star_step.h"

#include <algorithm>
#include <string>

#include "level/bell.h"

void sound_star_step::onStart()
{
    touched = 0;
}

void sound_star_step::onUpdate()
{
    if (bell::sound_star) {
        touched = std::min(touched + 1, kSteps);
        object().setSound("level_star_step_" + std::to_string(touched));
        object().playSound();
    }
}
