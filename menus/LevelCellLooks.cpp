#include "menus/LevelCellLooks.h"

#include <string>

#include "labels/Label.h"
#include "menus/LevelsMenu.h"

void ml_on::onStart()
{
    if (LevelsMenu::orvo_level_open < Level) {
        remove();
    }
}

void ml_off::onStart()
{
    if (LevelsMenu::orvo_level_open >= Level) {
        remove();
    }
}

void ml_text::onStart()
{
    showCaption(object(), std::to_string(Level));
    if (Level <= LevelsMenu::orvo_level_open) {
        object().drawable().color = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}
