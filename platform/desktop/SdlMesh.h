// The desktop's view of the shared tessellator: the same triangles, as
// SDL_Vertex lists that SDL_RenderGeometry takes directly, plus the colour
// and point conversions the painter needs.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/common/Shapes.h"

namespace desktop {

using platform::Projection;

struct Mesh {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void clear()
    {
        vertices.clear();
        indices.clear();
    }
};

// Appends one sprite item's triangles (see platform::tessellate).
void tessellate(const engine::DrawItem& item, const Projection& projection, Mesh& out, bool clip = true);

SDL_Color toSdl(const engine::Color& c);
inline SDL_FPoint toSdl(platform::Point p)
{
    return SDL_FPoint{p.x, p.y};
}

// The colour as one ARGB word, the channel order of the CPU-drawn pixels.
inline std::uint32_t argb(SDL_Color c)
{
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

inline bool sameColor(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace desktop
