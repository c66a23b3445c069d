#include "menus/LevelsMenu.h"

#include "engine/Runtime.h"
#include "engine/Store.h"
#include "input/PressButtons.h"
#include "startup/SceneNames.h"
#include "startup/StoredKeys.h"

void LevelsMenu::onCreate()
{
    orvo_level_first = store().get(keys::levelFirst);
    orvo_level_open = store().get(keys::levelOpen);
}

void LevelsMenu::onUpdate()
{
    if (levels_back::clickd || input().back) {
        object().playSound();
        store().set(keys::blackout, 0);
        scenes().loadScene(sceneNames::menu);
    }
}
