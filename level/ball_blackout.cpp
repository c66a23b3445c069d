#include "level/ball_blackout.h"

void ball_blackout::onStart()
{
    object().drawable().color.a = 0.0f;
    merg_time = 0.0f;
    merg_start = true;
}

// The last alpha written is the one of the frame that finds the time run out,
// so it is at least 1.
void ball_blackout::onUpdate()
{
    if (!merg_start) {
        return;
    }
    if (merg_time < merg_const) {
        merg_time += time().delta;
    } else {
        merg_start = false;
    }
    object().drawable().color.a = merg_time / merg_const;
}
