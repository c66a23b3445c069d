#include "menus/mrotate.h"

#include <cmath>

void mrotate::onUpdate()
{
    // Kept within one turn so a menu left open for hours turns as smoothly.
    const float r = object().localRotation() + kDegreesPerSecond * time().delta;
    object().setLocalRotation(std::fmod(r, 360.0f));
}
