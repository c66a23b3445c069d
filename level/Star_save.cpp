#include "level/Star_save.h"

#include "engine/Store.h"
#include "level/InfPanel.h"
#include "names/StoredKeys.h"
#include "names/Tags.h"

void Star_save::onStart()
{
    star_bay_n = store().get(keys::starBay);
    star_save_sum = 0;
    z_start = object().localPosition().z;
    sound_star_save = false;
}

void Star_save::onUpdate()
{
    object().setLocalPosition({0.0f, InfPanel::panel_y_out - kAboveLine, z_start});

    // Idle, with no shape and invisible, once the credits are spent.
    const bool active = star_bay_n > 0;
    object().setShapeEnabled(active);
    object().drawable().color.a = active ? kAlphaOn : 0.0f;

    // The catch pulse rises in this step and drops in the next, whatever
    // order the steps of a frame run in.
    if (sound_star_save) {
        sound_star_save = false;
        sound_i = false;
    } else if (sound_i) {
        sound_star_save = true;
    }
}

void Star_save::onContact(engine::Object&, const std::string& tag)
{
    if (tag == tags::star && star_bay_n > 0) {
        --star_bay_n;
        ++star_save_sum;
        sound_i = true;
    }
}

void Star_save::onDestroy()
{
    sound_star_save = false;
}
