// Paints the runtime's draw list with an SDL_Renderer: the list is already
// far to near, so items are drawn in order. Runs of sprites go to the GPU (or
// the software rasterizer) as one SDL_RenderGeometry batch. Upright
// rectangles and gradients, which are often as large as the screen
// (backgrounds, fades), are filled as rectangles instead: a gradient as one
// band per distinct row colour. The software rasterizer fills those at memory
// speed, where interpolating triangles would cost most of a frame. A text
// label ends the batch and is copied from the text cache.
//
// On the software renderer each sprite is drawn on its own instead, its
// opaque triangles without blending and only the fading fringe blended: the
// software rasterizer blends a triangle through a scratch surface the size
// of its bounding box, which made blended batches its slowest path. For the
// same reason an upright round rectangle (panels, buttons, blocks) is filled
// there as three rectangles and four small corner fans.
//
// A label's line height is its size in world units times its vertical scale.
// Its alignment also anchors it: a left-aligned label's block starts at the
// object's position, a right-aligned one ends there, a centred one is centred
// on it; vertically the block is always centred. Lines within the block
// follow the same alignment.
#pragma once

#include <vector>

#include <SDL.h>

#include "engine/Drawable.h"
#include "platform/desktop/Shapes.h"
#include "platform/desktop/TextCache.h"

namespace desktop {

// The light paper colour behind every scene; scenes paint over it.
inline constexpr SDL_Color kBackground{246, 244, 239, 255};

class Painter {
public:
    enum class Mode { Batched, PerSprite };
    Painter(SDL_Renderer* renderer, TextCache& text, Mode mode = Mode::Batched)
        : renderer_(renderer), text_(text), mode_(mode)
    {
    }
    // PerSprite for the software renderer, Batched for the others.
    static Mode modeFor(SDL_Renderer* renderer);

    // Clears to the background and draws every item; does not present.
    void paint(const engine::DrawList& list, const Projection& projection);

    // Edge fade for the software rasterizer, in pixels (see Projection::fringe).
    static constexpr float kSoftwareFringe = 1.6f;

    // SDL_RenderGeometry calls made by the last paint(), for the batching test.
    int batches() const { return batches_; }

private:
    void flush();
    void drawText(const engine::DrawItem& item, const Projection& projection);
    // Upright Rect and Gradient sprites; false when the item needs triangles.
    bool fillUpright(const engine::DrawItem& item, const Projection& projection);
    void fill(const SDL_Rect& r, SDL_Color c);
    void roundRect(int x0, int y0, int x1, int y1, float rx, float ry, SDL_Color c);

    SDL_Renderer* renderer_;
    TextCache& text_;
    Mode mode_;
    float fringe_ = 1.0f;
    Mesh mesh_;
    std::vector<int> soft_;
    int batches_ = 0;
};

} // namespace desktop
