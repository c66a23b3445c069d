#include "level/inf_start.h"

#include "level/PauseMenu.h"

void inf_start::onStart()
{
    scale_start = object().localScale();
    object().drawable().color.a = 0.0f;
    start_init = false;
}

void inf_start::onUpdate()
{
    const float v = PauseMenu::start_line;
    if (v != 0.0f) {
        // The alpha is written only as the bar appears or goes.
        if (!start_init) {
            object().drawable().color.a = 1.0f;
        }
        scale_x = scale_start.x * v;
        object().setLocalScale({scale_x, scale_start.y});
        start_init = true;
    } else {
        if (start_init) {
            object().drawable().color.a = 0.0f;
        }
        // The last scale stays; the bar is invisible anyway.
        start_init = false;
    }
}
