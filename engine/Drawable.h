// What an object looks like: one procedural sprite or one text label, with a
// material colour. The runtime turns drawables into a depth-sorted draw list;
// front ends only paint that list.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class SpriteShape { Rect, RoundRect, Circle, Ring, Star, Polygon, Gradient };
enum class TextAlign { Left, Center, Right };

struct Sprite {
    SpriteShape shape = SpriteShape::Rect;
    Vec2 size{1.0f, 1.0f};    // local extent before the object's scale
    float radius = 0.0f;      // corner radius (RoundRect)
    float thickness = 0.1f;   // ring width (Ring)
    std::vector<Vec2> points; // Polygon outline, local units
    Color bottom{1, 1, 1, 1}; // Gradient: colour at the bottom; `color` is the top
};

struct TextLabel {
    std::string text;  // may hold '\n' line breaks
    float size = 0.5f; // line height in world units
    TextAlign align = TextAlign::Center;
};

struct Drawable {
    enum class Kind { None, Sprite, Text };
    Kind kind = Kind::None;
    Color color; // the material colour, alpha included
    Sprite sprite;
    TextLabel text;

    bool isText() const { return kind == Kind::Text; }
    // Half extents in local units, for the visibility test. A plain sprite's
    // in line: the visibility phase asks every drawable in every tick.
    Vec2 halfExtents() const
    {
        if (kind != Kind::Text && sprite.shape != SpriteShape::Polygon) {
            return {0.5f * sprite.size.x, 0.5f * sprite.size.y};
        }
        return outlineHalfExtents();
    }
    Vec2 outlineHalfExtents() const; // a text's or a polygon's
    // False for a round circle or ring, which looks the same at any turn.
    bool turnShows(Vec2 scale) const
    {
        if (kind != Kind::Sprite || (sprite.shape != SpriteShape::Circle && sprite.shape != SpriteShape::Ring)) {
            return true;
        }
        return std::fabs(sprite.size.x * scale.x) != std::fabs(sprite.size.y * scale.y);
    }
};

// One entry of the draw list, in world space.
struct DrawItem {
    const Drawable* drawable = nullptr;
    Vec2 position;          // world
    Vec2 scale{1.0f, 1.0f}; // world-space scale
    float rotation = 0.0f;  // degrees, counter-clockwise; none for a round circle or ring
    float z = 0.0f;         // smaller is nearer, drawn later
};

using DrawList = std::vector<DrawItem>;

// A draw list as it was painted, holding copies of its drawables, so a front
// end can tell that the next frame would paint the same picture and skip it.
struct DrawnItem {
    Drawable drawable;
    Vec2 position;
    Vec2 scale;
    float rotation = 0.0f;
    float z = 0.0f;
};
using Drawing = std::vector<DrawnItem>;

Drawing keepDrawing(const DrawList& list);
// The same into `kept`, reusing its storage: a front end keeps a drawing every
// painted frame, and copying texts into last frame's strings allocates nothing.
void keepDrawing(const DrawList& list, Drawing& kept);
// True when `list` would paint exactly what `last` did: the same items in the
// same order, with the same shapes, places, colours and texts. NaN never
// compares equal, so such a frame is painted again.
bool sameDrawing(const Drawing& last, const DrawList& list);
// The same test for one item: would `now` paint exactly what `was` did?
bool sameItem(const DrawnItem& was, const DrawItem& now);

} // namespace engine
