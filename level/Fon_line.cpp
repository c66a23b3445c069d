#include "level/Fon_line.h"

#include "engine/Store.h"
#include "input/CameraController.h"
#include "level/GamePole.h"
#include "level/LevelPalette.h"
#include "level/block_finish.h"
#include "startup/StoredKeys.h"

namespace {

engine::Color blend(const engine::Color& a, const engine::Color& b, float k)
{
    return {a.r * (1.0f - k) + b.r * k, a.g * (1.0f - k) + b.g * k, a.b * (1.0f - k) + b.b * k,
            a.a * (1.0f - k) + b.a * k};
}

} // namespace

void Fon_line::onStart()
{
    line_speed_norm = {line_speed.x * line_speed_k, line_speed.y * line_speed_k, line_speed.z * line_speed_k};
    const engine::Vec3 p = object().localPosition();
    line_x = p.x;
    line_y = p.y;
    line_z = p.z;
    cam_sdv = 0.0f;
    cmax = block_finish::level_ymax;
    colori = object().drawable().color;

    n_color = GamePole::block_color;
    // A colour number outside the palette tints like black once the alpha is forced.
    colorl = engine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    if (n_color >= 0 && n_color < levelPalette::kCount) {
        const float* c = levelPalette::colors[n_color];
        colorl = engine::Color{c[0], c[1], c[2], 1.0f};
    }
    kl = kTintWhite;
    colorw = engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    colorl = blend(colorl, colorw, kl);
}

void Fon_line::onUpdate()
{
    // A line without vertical drift stands still in the view: no parallax either.
    cam_y2 = cam_y1;
    cam_y1 = CameraController::CameraController_cam_y;
    cam_sdv = line_speed_norm.y == 0.0f ? 0.0f : (cam_y1 - cam_y2) * cam_speed;

    const float dt = time().delta;
    line_x += dt * line_speed_norm.x;
    line_y += dt * line_speed_norm.y - cam_sdv;

    // One span at most per frame: a line thrown far out comes back over several frames.
    if (line_y > y_max) {
        line_y -= y_max - y_min;
    } else if (line_y < y_min) {
        line_y += y_max - y_min;
    }
    if (line_x > x_max) {
        line_x -= x_max - x_min;
    } else if (line_x < x_min) {
        line_x += x_max - x_min;
    }
    object().setLocalPosition({line_x, line_y, line_z});

    camy = CameraController::CameraController_cam_y;
    if (!(camy > 0.0f)) {
        camy = kCamFloor;
    }
    // A top at 0 gives an infinite ratio (the tint), a negative one a negative ratio (the scene colour).
    // One store read per frame: a lookup by key string is not free, and
    // every background line does this.
    const int colorOn = store().get(keys::colorOn);
    if (colorOn == 2) {
        kl = camy / cmax;
        if (kl > 1.0f) {
            kl = 1.0f;
        }
        if (kl < 0.0f) {
            kl = 0.0f;
        }
    } else {
        kl = 1.0f;
    }
    coloro = blend(colori, colorl, kl);
    coloro.a = 1.0f;
    // Grey mode never writes the material: the line keeps its scene colour.
    if (colorOn >= 1) {
        object().drawable().color = coloro;
    }
}
