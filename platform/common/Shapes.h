// Turns draw-list sprites into triangles in output pixels, for any front end
// that draws triangles (the desktop's SDL_RenderGeometry): the projection from world units to the window (with
// the 180-degree turn of the upside-down orientation), curve detail chosen
// from the size on screen, and a one-pixel fringe that fades to transparent
// along curved and slanted edges, so circles, stars and rotated shapes look
// smooth without multisampling.
//
// Local shape geometry, in units before the object's scale, centred on the
// object's position: Rect, RoundRect and Gradient fill `size`; Circle is the
// ellipse inside `size`; Ring is that ellipse less one `thickness` narrower on
// every side; Star has five points, the first straight up, reaching the
// ellipse, with inner corners at half that radius; Polygon is `points` as an
// outline in either winding, concave allowed.
#pragma once

#include <vector>

#include <cstdint>

#include "engine/Camera.h"
#include "engine/Drawable.h"

namespace platform {

// World units to output pixels. `view` is what the game sees (its screen
// size may differ from the output during a replay on another window size).
struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

struct Vertex {
    Point position;
    Rgba8 color;
};

struct Projection {
    engine::View view;
    engine::Vec2 output{450.0f, 800.0f}; // pixels of the render target
    bool upsideDown = false;
    // Width of the edge fade. One pixel on a GPU; the software rasterizer
    // samples pixel centres only, so a one-pixel strip comes out dotted and
    // it gets a wider one.
    float fringe = 1.0f;

    Point toPixels(engine::Vec2 world) const;
    // Output pixels per world unit, vertically and horizontally.
    engine::Vec2 pixelsPerUnit() const;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    void clear()
    {
        vertices.clear();
        indices.clear();
    }
};

// Appends the triangles of one sprite item. Text items, empty sizes, zero
// scales and non-finite transforms add nothing. Triangles reaching far past
// the output are clipped to a guard box round it, unless `clip` is false (for
// a bake into a texture of the sprite's own size).
void tessellate(const engine::DrawItem& item, const Projection& projection, Mesh& out, bool clip = true);

// Triangulates a simple polygon outline (either winding) into index triples
// by ear clipping; an outline that is not simple (it crosses itself) falls
// back to a fan, which still covers it and always ends.
std::vector<int> triangulate(const std::vector<engine::Vec2>& outline);

Rgba8 toRgba8(const engine::Color& c);

// Rounds half away from zero, as std::lround does, without its library call
// (it runs for every colour and edge of every frame). A float plus a half is
// exact in double, so the result is the same. What does not fit an int
// (NaN among it) gives 0.
inline int roundToInt(float v)
{
    const double d = v < 0.0f ? static_cast<double>(v) - 0.5 : static_cast<double>(v) + 0.5;
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int>(d) : 0;
}

} // namespace platform
