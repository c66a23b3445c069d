#include "menus/LevelsMenu.h"

#include "engine/Runtime.h"
#include "engine/Store.h"
#include "input/PressButtons.h"
#include "names/SceneNames.h"
#include "names/StoredKeys.h"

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
