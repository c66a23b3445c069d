#include "level/kit.h"

#include <algorithm>

#include "input/CameraController.h"
#include "level/bell.h"
#include "names/Tags.h"

void kit::onStart()
{
    kit_init = false;
    if (kit_save) {
        // The ball must never collect a save effect.
        object().setShapeEnabled(false);
    } else {
        // A pickup moves only on screen; the visibility events switch it.
        setUpdating(false);
    }
    kit_merg = 1.0f;
    scale_start = object().localScale();
    const engine::Vec3 p = object().position();
    kit_x_start = p.x;
    kit_y_start = p.y;
    kit_z_start = p.z;
}

void kit::kit_Start()
{
    kit_merg = 1.0f;
    object().setLocalScale(scale_start);
    object().setPosition({kit_x_start, kit_y_start, kit_z_start});
}

void kit::onContact(engine::Object&, const std::string& tag)
{
    if (tag != tags::bell) {
        return;
    }
    // Only a pickup has its shape on, so this is a pickup being collected.
    kit_init = true;
    kit_x = kit_x_start;
    kit_y = kit_y_start;
    object().setShapeEnabled(false);
}

void kit::onUpdate()
{
    const float dt = time().delta;
    engine::Object& o = object();

    if (kit_init) {
        o.setLocalRotation(o.localRotation() + dt * kSpinEffect);
        const float grow = dt * kGrowShare * kit_speed;
        const engine::Vec2 s = o.localScale();
        o.setLocalScale({s.x + grow, s.y + grow});
        if (kit_merg > 0.0f) {
            kit_merg -= dt * kFadeShare * kit_speed;
        } else if (!kit_save) {
            remove();
        } else if (init_save) {
            kit_Start();
            kit_init = false;
            init_save = false;
        }
        // The fade runs a little past 0 in its last frame; a material alpha stays in 0..1.
        o.drawable().color.a = std::max(kit_merg, 0.0f);
        if (!kit_save) {
            return;
        }
    } else if (!kit_save) {
        o.setLocalRotation(o.localRotation() + dt * kSpinWaiting);
        return;
    }

    // A save effect: a save at its edge starts a flight, unless one is on.
    const bool saved = kit_left ? bell::save_left : bell::save_right;
    if (!init_save && saved) {
        kit_Start();
        znak = bell::save_left ? 1.0f : -1.0f;
        kit_x = x_left * znak;
        kit_y = CameraController::CameraController_cam_y;
        kit_init = true;
        init_save = true;
    }
    if (init_save) {
        kit_x += dt * speed_x * znak;
        o.setPosition({kit_x, kit_y, kit_z_start});
    }
}

void kit::onBecameVisible()
{
    setUpdating(true);
}

void kit::onBecameInvisible()
{
    if (!kit_save) {
        setUpdating(false);
    }
}
