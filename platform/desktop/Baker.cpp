/*
 * Draws sprites and coloured text through a cache: a shape is rendered once into an image of its
 * own (its bake), and later frames copy that image to a whole-pixel place. drawSprite() and
 * copyText() share one path: build a key, copy on a hit, and on a miss bake once the cache calls
 * the key steady. Both return false when the caller has to draw the item directly. Texture bakes
 * run between beginBake() and endBake(), which keep the interrupted render target and viewport in
 * members, so bakes must not nest. samePlace() and coversOutput() ask the same keys and placements
 * what a frame would show.
 */
#include "platform/desktop/Baker.h"

#include <bit>
#include <cmath>

namespace desktop {

namespace {

// Red lands in the top byte and alpha in the lowest: r=1, g=2, b=3, a=4 gives 0x01020304. Colours
// differing in any channel therefore get different keys.
std::uint32_t pack(SDL_Color c)
{
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

// Keeps the exact bit pattern, so the slightest change in the value makes a new key; use fine()
// where rounding noise is expected.
std::uint32_t bits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

// Pixel measures that carry rounding from the sprite's position are keyed
// to a 64th of a pixel, so a sprite that moves with the view keeps its key.
std::uint32_t fine(float v)
{
    // For example 10.510 and 10.512 both give 673 (672.64 and 672.77 rounded). Going through a
    // signed integer lets negative values wrap to a defined unsigned one.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 64.0f)));
}

} // namespace

// Without perSprite no cache is made, and the baking entry points then leave the drawing to their
// caller.
Baker::Baker(SDL_Renderer* renderer, CpuCanvas& canvas, SdlBatch& batch, bool perSprite)
    : renderer_(renderer), canvas_(canvas), batch_(batch)
{
    if (perSprite) {
        cache_ = std::make_unique<SpriteCache>(renderer_);
        cache_->keepOnCpu(canvas_.format());
    }
}

// Hands the cache the canvas's pixel format again, as the constructor did; otherwise it would go
// on with the format it was last given.
void Baker::followCanvas()
{
    if (cache_) {
        cache_->keepOnCpu(canvas_.format());
    }
}

void Baker::endFrame()
{
    if (cache_) {
        cache_->endFrame();
    }
}

// A hit leaves both flags as the caller set them, so they need values beforehand. The cache must
// exist, as it is used here without a test.
void Baker::pending(const SpriteKey& key, bool& now, bool& later)
{
    if (cache_->find(key) != nullptr) {
        return;
    }
    // A miss: baked when it misses twice running, so it is pending either way.
    later = false;
    now = !cache_->steady(key);
}

// True means the item is dealt with, including the case where it has nothing to show; false asks
// the caller to draw it directly.
bool Baker::drawSprite(const engine::DrawItem& item, const Projection& projection)
{
    if (!usable()) {
        return false;
    }
    const std::optional<Upright> u = batch_.upright(item, projection);
    SpriteKey key;
    if (!spriteKey(item, projection, u ? &*u : nullptr, key)) {
        return false;
    }
    const SDL_FPoint centre = toSdl(projection.toPixels(item.position));
    const float far = 1e6f;
    // Written as a negated "less than" so that NaN is refused too. The limit keeps the later
    // conversion to int in range, and a float near a million still resolves a sixteenth of a
    // pixel.
    if (!(std::fabs(centre.x) < far) || !(std::fabs(centre.y) < far)) {
        return false;
    }
    if (u && canvas_.fills(*item.drawable)) {
        return false;
    }
    if (const SpriteCache::Entry* e = cache_->find(key)) {
        copy(*e, centre);
        return true;
    }
    // A sprite whose key changes every frame, such as one that grows, would otherwise pay for a
    // bake and a copy each time and never reuse either.
    if (!cache_->steady(key)) {
        return false;
    }
    SDL_Rect box{};
    bool empty = false;
    if (!bakeBox(item, projection, u ? &*u : nullptr, box, empty)) {
        return empty; // nothing to draw, as the direct path would find
    }
    // An opaque gradient fills its whole box.
    const engine::Drawable& d = *item.drawable;
    // The flag is stored with the entry, where coversOutput() later reads it to tell whether the
    // bake hides what lies under it.
    const bool opaque = u && d.sprite.shape == engine::SpriteShape::Gradient && toSdl(d.color).a == 255 &&
                        toSdl(d.sprite.bottom).a == 255;
    // Where the painter draws on the CPU, it bakes there too, so a sprite
    // drawn directly and one copied from its bake are the same pixels.
    const SDL_FPoint anchor{centre.x - static_cast<float>(box.x), centre.y - static_cast<float>(box.y)};
    SpriteCache::Entry* e = canvas_.active() && !opaque ? cache_->createOnCpu(key, box.w, box.h, anchor)
                                                        : cache_->create(key, box.w, box.h, anchor, opaque);
    if (!beginBake(key, e)) {
        // For a turned shape bakeBox() left its triangles in the mesh; kept there, they would be
        // drawn by a later flush on top of the caller's direct drawing.
        batch_.mesh().clear();
        return false;
    }
    if (u) {
        batch_.drawUpright(item, *u, projection, box.x, box.y);
    } else {
        // The mesh was built in output pixels, while the bake's origin is the corner of its box:
        // with box.x at 90, a vertex at 95.5 moves to 5.5.
        for (SDL_Vertex& v : batch_.mesh().vertices) {
            v.position.x -= static_cast<float>(box.x);
            v.position.y -= static_cast<float>(box.y);
        }
    }
    // The geometry has to be drawn before endBake(), while drawing still goes into the bake.
    batch_.flush();
    if (canvas_.bakingInMemory()) {
        cache_->finishBake(*e, canvas_.baked());
    } else {
        cache_->finishBake(*e);
    }
    endBake();
    copy(*e, centre);
    return true;
}

// Rounds a star's turn to a multiple of kTurnStep, so a spinning star runs through a limited set
// of keys and its bakes get reused. Stars stretched unevenly are left alone, since a fifth of a
// turn would show. drawSprite() does not do this itself: its caller has to pass the stepped item
// for samePlace() to look up the same key.
engine::DrawItem Baker::stepped(const engine::DrawItem& item)
{
    const engine::Drawable* d = item.drawable;
    if (d == nullptr || d->kind != engine::Drawable::Kind::Sprite || d->sprite.shape != engine::SpriteShape::Star ||
        item.rotation == 0.0f || !std::isfinite(item.rotation) ||
        std::fabs(d->sprite.size.x * item.scale.x) != std::fabs(d->sprite.size.y * item.scale.y)) {
        return item;
    }
    // A five-pointed star looks the same turned by a fifth of a turn.
    constexpr float kSymmetry = 72.0f;
    // fmod keeps the sign, hence the correction below: 437 degrees becomes 5, and -10 becomes 62.
    float turn = std::fmod(item.rotation, kSymmetry);
    if (turn < 0.0f) {
        turn += kSymmetry;
    }
    turn = std::round(turn / kTurnStep) * kTurnStep;
    engine::DrawItem out = item;
    // Rounding can reach the full 72 degrees, which is the same picture as 0 and must share its
    // key.
    out.rotation = turn >= kSymmetry ? 0.0f : turn;
    return out;
}

// Tells whether the item, had it stood at `was`, would have been copied to the very same pixels.
// False also covers every case that cannot be settled from a bake, so it does not prove that the
// picture moved.
bool Baker::samePlace(const engine::DrawItem& item, engine::Vec2 was, const Projection& projection)
{
    if (!usable() || item.drawable == nullptr || item.drawable->isText()) {
        return false;
    }
    engine::DrawItem here = stepped(item);
    engine::DrawItem there = here;
    there.position = was;
    // Its key, and so its bake, may depend on where it stands (a gradient,
    // the rounding of an upright box): both places must give the same one.
    SpriteKey keys[2];
    SDL_FPoint centres[2];
    for (int k = 0; k < 2; ++k) {
        const engine::DrawItem& at = k == 0 ? here : there;
        const std::optional<Upright> u = batch_.upright(at, projection);
        // These are the sprites drawSprite() would not copy from a bake, so whole-pixel placement
        // says nothing about them.
        if ((u && canvas_.fills(*at.drawable)) || !spriteKey(at, projection, u ? &*u : nullptr, keys[k])) {
            return false;
        }
        centres[k] = toSdl(projection.toPixels(at.position));
        if (!(std::fabs(centres[k].x) < 1e6f) || !(std::fabs(centres[k].y) < 1e6f)) {
            return false;
        }
    }
    // Without a bake the sprite is drawn directly, where even a shift below one pixel can change
    // its edges.
    const SpriteCache::Entry* e = keys[0] == keys[1] ? cache_->find(keys[0]) : nullptr;
    if (e == nullptr) {
        return false;
    }
    const SDL_Rect a = placement(*e, centres[0]);
    const SDL_Rect b = placement(*e, centres[1]);
    return a.x == b.x && a.y == b.y;
}

// Finds the bake's rectangle in output pixels. For a turned shape (u null) it also leaves the
// tessellated triangles in the batch's mesh, which drawSprite() then shifts and draws. On false,
// `empty` tells a shape with no triangles from one that is too large or too far away to bake.
bool Baker::bakeBox(const engine::DrawItem& item, const Projection& projection, const Upright* u, SDL_Rect& box,
                    bool& empty)
{
    if (u != nullptr) {
        // A gradient fills its box exactly; a round rectangle's corners fade out past it.
        const bool gradient = item.drawable->sprite.shape == engine::SpriteShape::Gradient;
        // With a fringe of 1 the pad is 2, so a round rectangle from 10 to 50 gets a box from 8 to
        // 52.
        const int pad = gradient ? 0 : static_cast<int>(std::ceil(projection.fringe)) + 1;
        const int x0 = u->left - pad;
        const int y0 = (gradient ? u->top : platform::roundToInt(u->y0)) - pad;
        const int x1 = u->right + pad;
        const int y1 = (gradient ? u->bottom : platform::roundToInt(u->y1)) + pad;
        box = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        return true;
    }
    Mesh& mesh = batch_.mesh();
    mesh.clear();
    tessellate(item, projection, mesh, false);
    if (mesh.indices.empty()) {
        mesh.clear();
        empty = true;
        return false;
    }
    float lx = mesh.vertices.front().position.x;
    float hx = lx;
    float ly = mesh.vertices.front().position.y;
    float hy = ly;
    for (const SDL_Vertex& v : mesh.vertices) {
        lx = std::min(lx, v.position.x);
        hx = std::max(hx, v.position.x);
        ly = std::min(ly, v.position.y);
        hy = std::max(hy, v.position.y);
    }
    const float far = 1e6f;
    // The negated tests catch NaN as well, and the bounds cap the size of a bake and keep the int
    // conversions below in range.
    if (!(hx - lx < 4096.0f) || !(hy - ly < 4096.0f) || !(std::fabs(lx) < far) || !(std::fabs(ly) < far)) {
        mesh.clear();
        return false;
    }
    // Leaves at least one spare pixel on each side: 10.3 to 20.2 becomes 9 to 22, a width of 13.
    const int x0 = static_cast<int>(std::floor(lx)) - 1;
    const int y0 = static_cast<int>(std::floor(ly)) - 1;
    const int x1 = static_cast<int>(std::ceil(hx)) + 1;
    const int y1 = static_cast<int>(std::ceil(hy)) + 1;
    box = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Fills the key with what shapes the bake's pixels; an input left out would let an outdated image
// be copied. Word 0 keeps the families apart: 1 for an upright round rectangle, 2 for an upright
// gradient, 3 and up for the rest, and 100 for text, which shares the cache. False means the
// sprite is not to be baked.
bool Baker::spriteKey(const engine::DrawItem& item, const Projection& projection, const Upright* u,
                      SpriteKey& key) const
{
    const engine::Drawable& d = *item.drawable;
    const engine::Sprite& s = d.sprite;
    auto& w = key.words;
    w[1] = pack(toSdl(d.color));
    if (u != nullptr) {
        if (s.shape == engine::SpriteShape::Rect || u->right <= u->left || u->bottom <= u->top) {
            return false; // filled rectangles already cost next to nothing
        }
        if (s.shape == engine::SpriteShape::RoundRect) {
            // Cut off by the clamp, the bake would miss the part beyond it.
            if (u->clamped) {
                return false;
            }
            const engine::Vec2 ppu = projection.pixelsPerUnit();
            w[0] = 1;
            // Only the size goes in, not the position, so a round rectangle keeps its bake while
            // it moves.
            w[2] = fine(u->x1 - u->x0);
            w[3] = fine(u->y1 - u->y0);
            w[4] = bits(s.radius);
            w[5] = bits(u->across ? item.scale.y : item.scale.x);
            w[6] = bits(u->across ? item.scale.x : item.scale.y);
            w[7] = bits(ppu.x);
            w[8] = bits(ppu.y);
            w[9] = bits(projection.fringe);
            return true;
        }
        // A gradient is baked as the part of it on screen, so it is keyed by
        // where it stands: one that moves over the screen is never steady.
        w[0] = 2;
        w[2] = pack(toSdl(s.bottom));
        // Edges off screen can be negative; the cast wraps them (-5 becomes 4294967291), which
        // still keeps different edges distinct.
        w[3] = static_cast<std::uint32_t>(u->left);
        w[4] = static_cast<std::uint32_t>(u->right);
        w[5] = static_cast<std::uint32_t>(u->top);
        w[6] = static_cast<std::uint32_t>(u->bottom);
        w[7] = fine(u->a.y);
        w[8] = fine(u->b.y - u->a.y);
        return true;
    }
    const engine::Vec2 ppu = projection.pixelsPerUnit();
    // Shape value 2 drawn upside down gives 3 + 4 + 1 = 8. A shape value of 48 or more could reach
    // the 100 that marks text.
    w[0] = 3 + static_cast<std::uint32_t>(s.shape) * 2 + (projection.upsideDown ? 1 : 0);
    w[2] = s.shape == engine::SpriteShape::Gradient ? pack(toSdl(s.bottom)) : 0;
    w[3] = bits(s.size.x);
    w[4] = bits(s.size.y);
    w[5] = bits(item.scale.x);
    w[6] = bits(item.scale.y);
    w[7] = item.drawable->turnShows(item.scale) ? bits(item.rotation) : 0; // a round sprite looks the same at any turn
    w[8] = bits(ppu.x);
    w[9] = bits(ppu.y);
    w[10] = bits(projection.fringe);
    // Fields that the shape does not use are keyed as 0, so a leftover radius or thickness cannot
    // split identical pictures over several bakes.
    w[11] = s.shape == engine::SpriteShape::RoundRect ? bits(s.radius) : 0;
    w[12] = s.shape == engine::SpriteShape::Ring ? bits(s.thickness) : 0;
    // A point list of any length is folded into two words, with the count mixed in first and the
    // order of the points mattering. Word 12 is free for this because a polygon is not a ring.
    if (s.shape == engine::SpriteShape::Polygon) {
        std::uint64_t h = 14695981039346656037ULL ^ s.points.size();
        for (const engine::Vec2& p : s.points) {
            for (float v : {p.x, p.y}) {
                h = (h ^ bits(v)) * 1099511628211ULL;
            }
        }
        w[13] = static_cast<std::uint32_t>(h);
        w[12] = static_cast<std::uint32_t>(h >> 32);
    }
    return true;
}

// Sends drawing into the entry's image. Each true needs an endBake(); after false there is none to
// call, and `e` must not be used again, as its entry may have been dropped.
bool Baker::beginBake(const SpriteKey& key, SpriteCache::Entry* e)
{
    // An entry without a texture is baked in the canvas's memory, so the renderer's target and
    // viewport are left alone.
    if (e != nullptr && e->texture == nullptr) {
        canvas_.bakeInMemory(e->width, e->height);
        return true;
    }
    bakeTarget_ = SDL_GetRenderTarget(renderer_);
    SDL_RenderGetViewport(renderer_, &bakeViewport_); // a new target resets it
    if (e == nullptr || SDL_SetRenderTarget(renderer_, e->texture) != 0) {
        if (e != nullptr) {
            // Left in the cache, the unfinished entry would be found next time and copied as if it
            // had been drawn.
            cache_->drop(key);
        }
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // Starts from full transparency, so pixels the shape does not reach let the background through
    // when the bake is copied.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    canvas_.bakeInTexture();
    return true;
}

void Baker::endBake()
{
    // Asked before the canvas ends its bake, since the answer decides what has to be restored.
    const bool inMemory = canvas_.bakingInMemory();
    canvas_.endBake();
    if (!inMemory) {
        // The target goes first: switching it resets the viewport, which would undo a viewport set
        // earlier.
        SDL_SetRenderTarget(renderer_, bakeTarget_);
        SDL_RenderSetViewport(renderer_, &bakeViewport_);
    }
    // The blend mode is not saved by beginBake(); it is set to plain blending after either kind of
    // bake.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Rect Baker::placement(const SpriteCache::Entry& e, SDL_FPoint centre)
{
    // The anchor is the sprite's centre within its box. Baked with the centre at 100.4 and the box
    // at 90, it is 10.4; a centre at 103.7 then puts the box at 93.3, rounded to 93.
    return SDL_Rect{static_cast<int>(std::lround(centre.x - e.anchor.x)),
                    static_cast<int>(std::lround(centre.y - e.anchor.y)), e.width, e.height};
}

void Baker::copy(const SpriteCache::Entry& e, SDL_FPoint centre)
{
    // Shapes batched earlier must reach the output first, or they would end up on top of this
    // copy.
    batch_.flush();
    const SDL_Rect dst = placement(e, centre);
    if (e.texture == nullptr) {
        canvas_.draw(e.image, dst.x, dst.y);
        return;
    }
    SDL_RenderCopy(renderer_, e.texture, nullptr, &dst);
}

// True when the first item hides the whole output, so nothing needs clearing under it. A gradient
// not yet baked answers false, which costs just the clear.
bool Baker::coversOutput(const engine::DrawList& list, const Projection& projection)
{
    // A level's backdrop is a baked opaque gradient as large as the view;
    // clearing under it would cost a whole-screen pass for nothing.
    if (!cache_ || list.empty() || list.front().drawable == nullptr || list.front().drawable->isText()) {
        return false;
    }
    const engine::DrawItem& item = list.front();
    const std::optional<Upright> u = batch_.upright(item, projection);
    if (u && canvas_.fills(*item.drawable)) {
        const engine::Drawable& d = *item.drawable;
        // A plain rectangle has one colour to check, a gradient both ends. Rectangles can only
        // qualify here, as spriteKey() refuses upright ones.
        const bool opaque =
            toSdl(d.color).a == 255 && (d.sprite.shape == engine::SpriteShape::Rect || toSdl(d.sprite.bottom).a == 255);
        return opaque && u->left <= 0 && u->top <= 0 && static_cast<float>(u->right) >= projection.output.x &&
               static_cast<float>(u->bottom) >= projection.output.y;
    }
    SpriteKey key;
    if (!u || !spriteKey(item, projection, &*u, key)) {
        return false;
    }
    const SpriteCache::Entry* e = cache_->find(key);
    if (e == nullptr || !e->opaque) {
        return false;
    }
    const SDL_Rect dst = placement(*e, toSdl(projection.toPixels(item.position)));
    return dst.x <= 0 && dst.y <= 0 && static_cast<float>(dst.x + dst.w) >= projection.output.x &&
           static_cast<float>(dst.y + dst.h) >= projection.output.y;
}

SpriteKey Baker::textKey(const engine::TextLabel& text, const TextCache::Label& label, SDL_Color color)
{
    SpriteKey key;
    auto& w = key.words;
    w[0] = 100;
    w[1] = pack(color);
    w[2] = static_cast<std::uint32_t>(label.pixelSize);
    w[3] = static_cast<std::uint32_t>(text.align);
    w[4] = static_cast<std::uint32_t>(label.width);
    w[5] = static_cast<std::uint32_t>(label.height);
    std::uint64_t h = 14695981039346656037ULL;
    // Bytes are taken unsigned so that characters above 127 do not spread their sign bit over the
    // hash.
    for (unsigned char ch : text.text) {
        h = (h ^ ch) * 1099511628211ULL;
    }
    w[6] = static_cast<std::uint32_t>(h);
    w[7] = static_cast<std::uint32_t>(h >> 32);
    w[8] = static_cast<std::uint32_t>(text.text.size());
    return key;
}

// Draws a coloured label from a bake with the colour already applied; `at` is its top left corner,
// as the bake's anchor is zero. False leaves the label to the caller.
bool Baker::copyText(const engine::TextLabel& text, const TextCache::Label& label, SDL_Color color, SDL_FPoint at)
{
    // White text is copied as it is; a colour costs SDL's software blitter
    // several times more per pixel than a plain blend, so it is baked in.
    if (!cache_ || !cache_->usable() || (color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255)) {
        return false;
    }
    const SpriteKey key = textKey(text, label, color);
    if (const SpriteCache::Entry* e = cache_->find(key)) {
        copy(*e, at);
        return true;
    }
    if (!cache_->steady(key)) {
        return false;
    }
    SpriteCache::Entry* e = cache_->create(key, label.width, label.height, SDL_FPoint{0.0f, 0.0f});
    if (!beginBake(key, e)) {
        return false;
    }
    // Without blending the copy keeps the glyphs' own alpha, times the colour's.
    SDL_SetTextureColorMod(label.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(label.texture, color.a);
    SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, label.texture, nullptr, nullptr);
    // Later direct draws of this label need blending again; its colour and alpha modulation stay
    // as set above.
    SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
    cache_->finishBake(*e);
    endBake();
    copy(*e, at);
    return true;
}

} // namespace desktop
