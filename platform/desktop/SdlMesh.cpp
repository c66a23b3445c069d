/*
 * Runs the shared tessellator and turns its output into SDL's own vertex and colour types.
 */
#include "platform/desktop/SdlMesh.h"

namespace desktop {

void tessellate(const engine::DrawItem& item, const Projection& projection, Mesh& out, bool clip)
{
    // One scratch mesh reused, so a frame allocates nothing once warm.
    static platform::Mesh scratch;
    scratch.clear();
    platform::tessellate(item, projection, scratch, clip);
    // Scratch indices count from 0, so they are shifted past the vertices already in out: with 4
    // there, index 2 becomes 6.
    const int base = static_cast<int>(out.vertices.size());
    for (const platform::Vertex& v : scratch.vertices) {
        out.vertices.push_back(
            SDL_Vertex{{v.position.x, v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {0.0f, 0.0f}});
    }
    for (int i : scratch.indices) {
        out.indices.push_back(base + i);
    }
}

SDL_Color toSdl(const engine::Color& c)
{
    const platform::Rgba8 x = platform::toRgba8(c);
    return SDL_Color{x.r, x.g, x.b, x.a};
}

} // namespace desktop
