// The software renderer's bake cache in use: a sprite or an upright
// coloured label that looks the same as in the last frame is drawn once into
// a bake (see SpriteCache) and then copied, which is what keeps a level
// within its frame budget there. Where the painter draws on the CPU, bakes
// are made and kept in main memory and copied by the CpuCanvas, only their
// covered pixels (see SpanImage); elsewhere they are textures SDL copies.
// A bake is drawn by the same SdlBatch as a direct sprite, so both give the
// same pixels.
#pragma once

#include <memory>

#include <SDL.h>

#include "engine/Drawable.h"
#include "platform/desktop/CpuCanvas.h"
#include "platform/desktop/SdlBatch.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/TextCache.h"

namespace desktop {

class Baker {
public:
    // Without `perSprite` (a GPU renderer) nothing is baked.
    Baker(SDL_Renderer* renderer, CpuCanvas& canvas, SdlBatch& batch, bool perSprite);

    // The canvas's target changed: bakes are read back in its format.
    void followCanvas();
    // The baked sprites; nullptr where nothing is baked.
    const SpriteCache* cache() const { return cache_.get(); }
    bool usable() const { return cache_ && cache_->usable(); }
    void endFrame();

    // Copies the sprite from the cache, baking it first when it is steady;
    // false when the caller must draw it directly.
    bool drawSprite(const engine::DrawItem& item, const Projection& projection);
    // An upright label at its own size, in its colour from the cache; false
    // when the caller must draw it directly.
    bool copyText(const engine::TextLabel& text, const TextCache::Label& label, SDL_Color color, SDL_FPoint at);

    // The item as the software renderer draws it: a star as wide as it is
    // tall shows its turn in steps of kTurnStep degrees, folded by its
    // five-fold symmetry, so a turning star (the menu's orbit) is copied
    // from a few dozen bakes instead of being drawn anew every frame. A
    // step moves a tip by a third of a pixel at most at the menu's size.
    // Its box is the same at every turn, so the boxes measured from the
    // item as it stands hold it. Other items are returned as they are.
    static engine::DrawItem stepped(const engine::DrawItem& item);
    static constexpr float kTurnStep = 2.0f;

    // True when the sprite, moved here from `was` (world) and alike in all
    // else, is copied from a bake onto the very pixels it was copied onto
    // there: a slow drift of less than a pixel paints the same picture.
    bool samePlace(const engine::DrawItem& item, engine::Vec2 was, const Projection& projection);

    // What a sprite's pixels depend on, but where it stands; false for
    // sprites never baked.
    bool spriteKey(const engine::DrawItem& item, const Projection& projection, const Upright* u, SpriteKey& key) const;
    static SpriteKey textKey(const engine::TextLabel& text, const TextCache::Label& label, SDL_Color color);
    // For a key whose sprite is baked when steady: whether it paints as it
    // did in the last frame (`now`) and will next frame (`later`).
    void pending(const SpriteKey& key, bool& now, bool& later);
    // True when the list starts with a baked opaque picture over all of the output.
    bool coversOutput(const engine::DrawList& list, const Projection& projection);

private:
    // The bake's box in output pixels, with room for the fringe; a sprite
    // drawn as triangles leaves them in the batch's mesh. False when it
    // cannot be baked (`empty` when it draws nothing at all).
    bool bakeBox(const engine::DrawItem& item, const Projection& projection, const Upright* u, SDL_Rect& box,
                 bool& empty);
    // Points the renderer at a new bake's texture, or the canvas at a bake
    // in main memory, cleared to transparent; false (the bake dropped) when
    // there is none or SDL refuses it.
    bool beginBake(const SpriteKey& key, SpriteCache::Entry* e);
    void endBake();
    static SDL_Rect placement(const SpriteCache::Entry& e, SDL_FPoint centre);
    void copy(const SpriteCache::Entry& e, SDL_FPoint centre);

    SDL_Renderer* renderer_;
    CpuCanvas& canvas_;
    SdlBatch& batch_;
    std::unique_ptr<SpriteCache> cache_;
    SDL_Texture* bakeTarget_ = nullptr; // where drawing goes back to after a bake
    SDL_Rect bakeViewport_{};           // the viewport to restore after a bake
};

} // namespace desktop
