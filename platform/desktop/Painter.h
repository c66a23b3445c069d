// Paints the runtime's draw list with an SDL_Renderer: the list is already
// far to near, so items are drawn in order, the whole output or only inside
// repainted rectangles. It coordinates the jobs below it, each called in one
// direction: labels (LabelPainter), baked sprites on the software renderer
// (Baker), sprites as SDL geometry and fills (SdlBatch), the pixels drawn on
// the CPU (CpuCanvas), and two kept pictures on the software renderer: the
// still layers under the first item that moves (StillCopy) and the picture
// under a fade over the whole output (VeilCopy).
#pragma once

#include <vector>

#include <SDL.h>

#include "engine/Drawable.h"
#include "platform/common/DirtyRegion.h"
#include "platform/desktop/Baker.h"
#include "platform/desktop/CpuCanvas.h"
#include "platform/desktop/LabelPainter.h"
#include "platform/desktop/SdlBatch.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/StillCopy.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/VeilCopy.h"

namespace desktop {

// The light paper colour behind every scene; scenes paint over it.
inline constexpr SDL_Color kBackground{246, 244, 239, 255};

class Painter {
public:
    enum class Mode { Batched, PerSprite };
    Painter(SDL_Renderer* renderer, TextCache& text, Mode mode = Mode::Batched);
    // PerSprite for the software renderer, Batched for the others.
    static Mode modeFor(SDL_Renderer* renderer);

    // For a software renderer made on a surface (not a window's): the surface
    // it draws into, so bakes are copied onto it on the CPU. Call before the
    // first paint.
    void setSoftwareTarget(SDL_Surface* surface);

    // Clears to the background (unless the first item covers it all) and
    // draws every item; does not present. Returns true when every item is
    // settled, as paintRects() does.
    bool paint(const engine::DrawList& list, const Projection& projection);

    // The projection as this painter draws with it (its fringe set).
    Projection framed(Projection projection) const;
    // The output pixels an item paints into, or a larger box; a label is
    // measured from its texture, which this makes when it is missing.
    platform::PixelRect bounds(const engine::DrawItem& item, const Projection& projection);
    // Repaints only inside `rects` (output pixels, the renderer's viewport
    // being the output): each is clipped to, cleared, and gets the items
    // whose `boxes` (one per item, from bounds()) meet it. An unchanged item
    // that would now paint differently (its bake is due, its label's texture
    // has just reached its size) adds its box to `rects` first, so the
    // result is what paint() would give. Returns true when every item is
    // settled: painting the same list again would change no pixel.
    bool paintRects(const engine::DrawList& list, const Projection& projection,
                    const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects);

    // `list` with each item that differs from the item at its place in
    // `shown` (what the output shows) only by less than a pixel of drift,
    // and paints the same pixels, replaced by that item as shown, into
    // `out`: a dirty region fed `out` repaints none of them. Lists of
    // different lengths are copied as they are.
    void samePlaces(const engine::DrawList& list, const engine::Drawing& shown, const Projection& projection,
                    engine::DrawList& out);

    // A fade: the list's nearest item is a see-through rectangle over the
    // whole output, and the painter draws on the CPU. Then every pixel
    // changes while the fade runs, though what lies under it mostly does not.
    bool veiled(const engine::DrawList& list, const Projection& projection);
    // For a veiled list: repaints `rects` (as paintRects() does) of the
    // picture under the fade, `under` being the list without its nearest
    // item, into a copy of that picture kept from frame to frame; then the
    // whole output is the fade's colour blended over the copy, exactly as
    // paint() would blend it. `rects` must hold the whole output when the
    // copy is new (the first veiled frame, a new output size).
    bool paintVeiled(const engine::DrawList& list, const engine::DrawList& under, const Projection& projection,
                     const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects);
    // The copy of the picture under a fade is no longer needed.
    void dropVeil();
    // True when the copy is missing or made for another output size.
    bool veilStale(const Projection& projection) const;

    // Edge fade for the software rasterizer, in pixels (see Projection::fringe).
    static constexpr float kSoftwareFringe = 1.6f;

    // SDL_RenderGeometry calls made by the last paint(), for the batching test.
    int batches() const { return batch_.batches(); }
    // How many of the farthest items the kept still layers show; 0 when
    // none are kept.
    std::size_t stillLayers() const { return still_.layers(); }
    // The baked sprites (software renderer only; nullptr otherwise).
    const SpriteCache* cache() const { return baker_.cache(); }

private:
    void drawItem(const engine::DrawItem& item, const Projection& projection);
    // Whether the item paints as it did in the last frame (`now` false when
    // it would paint differently although unchanged) and will next frame
    // (`later` false while a bake or a label's size is still pending).
    void settledness(const engine::DrawItem& item, const Projection& projection, bool& now, bool& later);
    // Adds to `rects` the boxes of unchanged items that would now paint
    // differently; true when every item is settled. `steady` is how many
    // leading items are settled.
    bool addUnsettled(const engine::DrawList& list, const Projection& projection,
                      const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                      std::size_t& steady);
    bool paintParts(const engine::DrawList& list, const Projection& projection,
                    const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                    bool mayKeep);
    // How many of the list's first items the still copy stands for in this
    // frame: kept, dropped or made again here (then `rects` is the whole
    // output). 0 paints every item.
    std::size_t keepStill(const engine::DrawList& list, const Projection& projection,
                          const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                          std::size_t steady, bool covered, bool mayKeep);
    // Whether the output lies whole on a surface the CPU draws on.
    bool outputOnCpu(const Projection& projection);
    // What a band has under its items before they are painted.
    enum class Under { Background, Nothing, Still };
    // Gives `r` what lies under, then paints the items [from, to) meeting it.
    void paintBand(const engine::DrawList& list, const Projection& projection,
                   const std::vector<platform::PixelRect>& boxes, const platform::PixelRect& r, Under under,
                   std::size_t from, std::size_t to);
    // Paints the items [from, to) in bands over every rectangle of `rects`.
    void paintBands(const engine::DrawList& list, const Projection& projection,
                    const std::vector<platform::PixelRect>& boxes, const std::vector<platform::PixelRect>& rects,
                    Under under, std::size_t from, std::size_t to);

    SDL_Renderer* renderer_;
    TextCache& text_;
    Mode mode_;
    CpuCanvas canvas_;
    SdlBatch batch_;
    Baker baker_;
    LabelPainter labels_;
    // Rows painted at a time on the CPU: a band of a 450-pixel-wide window
    // is 115 KB, well inside a core's own cache.
    static constexpr int kBandRows = 64;
    VeilCopy veil_;   // the picture under a fade over the whole output
    StillCopy still_; // the layers under the first item that moves
    // The last list painted in part, to find the layers that held still.
    engine::Drawing last_;
    Projection lastProjection_;
    std::size_t lastStill_ = 0; // leading items that held still into the last frame
};

} // namespace desktop
