#include "level/star.h"

#include <algorithm>

#include "names/Tags.h"

void star::onStart()
{
    star_init = false;
    star_merg = 1.0f;
    // The visibility events switch the step on and off from here.
    setUpdating(false);
}

void star::onUpdate()
{
    const float dt = time().delta;
    engine::Object& o = object();
    if (!star_init) {
        o.setLocalRotation(o.localRotation() + dt * kSpinWaiting);
        return;
    }
    o.setLocalRotation(o.localRotation() + dt * kSpinCollected);
    const float grow = dt * kGrowShare * star_speed;
    const engine::Vec2 s = o.localScale();
    o.setLocalScale({s.x + grow, s.y + grow});
    star_merg -= dt * star_speed;
    // The fade runs past 0 before the removal; a material alpha stays in 0..1.
    o.drawable().color.a = std::max(star_merg, 0.0f);
}

void star::onContact(engine::Object&, const std::string& tag)
{
    if (tag != tags::bell && tag != tags::starsave) {
        return;
    }
    star_init = true;
    // Off at the first touch, so the star is counted by whoever came first.
    object().setShapeEnabled(false);
    remove(kRemoveDelay);
}

void star::onBecameVisible()
{
    setUpdating(true);
}

void star::onBecameInvisible()
{
    setUpdating(false);
}
