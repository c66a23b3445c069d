#include "menus/SettingsMenu.h"

#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "input/PressButtons.h"
#include "menus/Links.h"
#include "names/SceneNames.h"
#include "names/StoredKeys.h"

// A test that asks for a load does not stop the ones after it; the last
// request of the frame wins.
void SettingsMenu::onUpdate()
{
    engine::Store& s = store();

    if (settings_back::clickd || input().back) {
        object().playSound();
        s.set(keys::blackout, 0);
        scenes().loadScene(sceneNames::menu);
    }

    if (mbuton_sound::clickd) {
        object().playSound();
        // Any value but 0 counts as on, so a press always turns it off.
        if (s.get(keys::sound) != 0) {
            s.set(keys::sound, 0);
            scenes().setVolume(0.0f);
        } else {
            s.set(keys::sound, 1);
            scenes().setVolume(kVolumeOn);
        }
        (void)s.flush();
        scenes().loadScene(sceneNames::menuSettings);
    }

    if (mbuton_color_settings::clickd) {
        object().playSound();
        const int mode = s.get(keys::colorOn);
        s.set(keys::colorOn, mode < 2 ? mode + 1 : 0);
        (void)s.flush();
        scenes().loadScene(sceneNames::menuSettings);
    }

    if (mbuton_screen::clickd) {
        object().playSound();
        s.set(keys::screen, s.get(keys::screen) == 0 ? 1 : 0);
        (void)s.flush();
        scenes().loadScene(sceneNames::menuSettings);
    }

    if (mbuton_UpsideDown::clickd) {
        object().playSound();
        if (s.get(keys::upsideDown) != 0) {
            s.set(keys::upsideDown, 0);
            device().setOrientation(engine::Orientation::AutoPortrait);
        } else {
            s.set(keys::upsideDown, 1);
            device().setOrientation(engine::Orientation::PortraitUpsideDown);
        }
        (void)s.flush();
        scenes().loadScene(sceneNames::menuSettings);
    }

    if (mbuton_private::clickd) {
        object().playSound();
        device().openUrl(readLinks(scenes().platform()).privacy);
    }
}
