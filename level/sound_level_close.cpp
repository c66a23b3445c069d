/*
 * After each update sound_init equals the combined flags, so a difference marks a change, and only
 * a rise plays.
 */
#include "level/sound_level_close.h"

#include "level/PauseMenu.h"
#include "level/bell.h"

void sound_level_close::onStart()
{
    sound_init = false;
}

void sound_level_close::onUpdate()
{
    const bool c = bell::Level_close || PauseMenu::init_restart || PauseMenu::init_menu;
    if (!sound_init && c) {
        sound_init = true;
        object().playSound();
    }
    if (sound_init && !c) {
        sound_init = false;
    }
}
