// What the drawing tests share: the game's portrait view (450 x 800 pixels,
// 80 pixels a unit) and a plain coloured sprite of a shape.
#pragma once

#include "engine/Drawable.h"
#include "platform/common/Shapes.h"

namespace fixtures {

inline platform::Projection portrait()
{
    platform::Projection p;
    p.view.center = {0.0f, 0.0f};
    p.view.halfHeight = 5.0f;
    p.view.screen = {450.0f, 800.0f};
    p.output = {450.0f, 800.0f};
    return p;
}

inline engine::Drawable sprite(engine::SpriteShape shape, engine::Vec2 size)
{
    engine::Drawable d;
    d.kind = engine::Drawable::Kind::Sprite;
    d.color = {0.2f, 0.4f, 0.6f, 1.0f};
    d.sprite.shape = shape;
    d.sprite.size = size;
    return d;
}

} // namespace fixtures
