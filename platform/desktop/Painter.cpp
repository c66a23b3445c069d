#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace desktop {

namespace {

// Where a band of `whole` that starts at `top` ends: `band` rows on, or
// lower so it cuts no label. A label that SDL scales or turns is not cut,
// as SDL would place its two parts differently from the whole.
int bandEnd(const engine::DrawList& list, const std::vector<platform::PixelRect>& boxes,
            const platform::PixelRect& whole, int top, int band)
{
    if (whole.y1 - top <= band) {
        return whole.y1;
    }
    const auto cutsALabel = [&](int cut) {
        for (std::size_t i = 0; i < list.size() && i < boxes.size(); ++i) {
            const platform::PixelRect& b = boxes[i];
            if (b.y0 < cut && cut < b.y1 && list[i].drawable != nullptr && list[i].drawable->isText() &&
                b.overlaps(whole)) {
                return b.y1;
            }
        }
        return cut;
    };
    int cut = top + band;
    // Below each label it would cut, until it cuts none.
    for (int below = cutsALabel(cut); below != cut && cut < whole.y1; below = cutsALabel(cut)) {
        cut = below;
    }
    return std::min(cut, whole.y1);
}

} // namespace

Painter::Painter(SDL_Renderer* renderer, TextCache& text, Mode mode)
    : renderer_(renderer), text_(text), mode_(mode), canvas_(renderer, mode == Mode::PerSprite),
      batch_(renderer, canvas_, mode == Mode::PerSprite), baker_(renderer, canvas_, batch_, mode == Mode::PerSprite),
      labels_(renderer, text, baker_)
{
}

Painter::Mode Painter::modeFor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::string(info.name) == "software") {
        return Mode::PerSprite;
    }
    return Mode::Batched;
}

void Painter::setSoftwareTarget(SDL_Surface* surface)
{
    if (baker_.cache() == nullptr || surface == nullptr || SDL_RenderGetWindow(renderer_) != nullptr) {
        return;
    }
    canvas_.setSurface(surface);
    baker_.followCanvas();
}

Projection Painter::framed(Projection projection) const
{
    projection.fringe = mode_ == Mode::PerSprite ? kSoftwareFringe : 1.0f;
    return projection;
}

bool Painter::paint(const engine::DrawList& list, const Projection& base)
{
    const Projection projection = framed(base);
    bool quiet = true;
    for (const engine::DrawItem& item : list) {
        bool now = true;
        bool later = true;
        settledness(item, projection, now, later);
        quiet = quiet && later;
    }
    if (!baker_.coversOutput(list, projection)) {
        SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(renderer_);
    }
    batch_.begin();
    for (const engine::DrawItem& item : list) {
        drawItem(item, projection);
    }
    batch_.flush();
    text_.endFrame();
    baker_.endFrame();
    return quiet;
}

void Painter::drawItem(const engine::DrawItem& exact, const Projection& projection)
{
    if (exact.drawable == nullptr) {
        return;
    }
    const engine::DrawItem item = mode_ == Mode::PerSprite ? Baker::stepped(exact) : exact;
    if (item.drawable->isText()) {
        batch_.flush();
        labels_.draw(item, projection);
        return;
    }
    if (mode_ == Mode::PerSprite && baker_.drawSprite(item, projection)) {
        return;
    }
    if (const std::optional<Upright> u = batch_.upright(item, projection)) {
        batch_.drawUpright(item, *u, projection, 0, 0);
        return;
    }
    batch_.triangles(item, projection);
}

void Painter::samePlaces(const engine::DrawList& list, const engine::Drawing& shown, const Projection& base,
                         engine::DrawList& out)
{
    out.assign(list.begin(), list.end());
    if (mode_ != Mode::PerSprite || list.size() != shown.size()) {
        return;
    }
    const Projection projection = framed(base);
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::DrawItem there = list[i];
        there.position = shown[i].position;
        if (there.position.x == list[i].position.x && there.position.y == list[i].position.y) {
            continue;
        }
        if (engine::sameItem(shown[i], there) && baker_.samePlace(list[i], there.position, projection)) {
            out[i] = there;
        }
    }
}

platform::PixelRect Painter::bounds(const engine::DrawItem& item, const Projection& projection)
{
    if (item.drawable == nullptr) {
        return {};
    }
    if (!item.drawable->isText()) {
        return platform::spriteBounds(item, projection);
    }
    const std::optional<LabelPainter::Place> t = labels_.place(item, projection);
    return t ? LabelPainter::bounds(*t, projection) : platform::PixelRect{};
}

void Painter::settledness(const engine::DrawItem& exact, const Projection& projection, bool& now, bool& later)
{
    now = true;
    later = true;
    if (exact.drawable == nullptr || !baker_.usable()) {
        return;
    }
    const engine::DrawItem item = Baker::stepped(exact); // as drawItem() draws it
    SpriteKey key;
    if (item.drawable->isText()) {
        const std::optional<LabelPainter::Place> t = labels_.place(item, projection);
        if (!t) {
            return;
        }
        if (labels_.settling(*t)) {
            // Drawn from a near size until the size holds still; then made
            // exactly, which changes its pixels though the item is the same.
            now = false;
            later = false;
            return;
        }
        const SDL_Color& col = t->color;
        if (!t->plain || (col.r == 255 && col.g == 255 && col.b == 255 && col.a == 255)) {
            return;
        }
        key = Baker::textKey(item.drawable->text, *t->label, col);
    } else {
        const std::optional<Upright> u = batch_.upright(item, projection);
        if ((u && canvas_.fills(*item.drawable)) || !baker_.spriteKey(item, projection, u ? &*u : nullptr, key)) {
            return; // never baked
        }
        const SDL_FPoint centre = toSdl(projection.toPixels(item.position));
        if (!(std::fabs(centre.x) < 1e6f) || !(std::fabs(centre.y) < 1e6f)) {
            return;
        }
    }
    baker_.pending(key, now, later);
}

bool Painter::addUnsettled(const engine::DrawList& list, const Projection& projection,
                           const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                           std::size_t& steady)
{
    const platform::PixelRect output = platform::outputRect(projection);
    bool quiet = true;
    steady = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool now = true;
        bool later = true;
        settledness(list[i], projection, now, later);
        quiet = quiet && later;
        if ((!now || !later) && steady == list.size()) {
            steady = i;
        }
        if (now || i >= boxes.size()) {
            continue;
        }
        // Folded into whatever it overlaps, so no pixel is painted twice.
        platform::PixelRect r = platform::intersect(boxes[i], output);
        if (r.empty()) {
            continue;
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t k = 0; k < rects.size(); ++k) {
                if (rects[k].overlaps(r)) {
                    r = platform::unite(r, rects[k]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
                    merged = true;
                    break;
                }
            }
        }
        rects.push_back(r);
    }
    return quiet;
}

bool Painter::paintRects(const engine::DrawList& list, const Projection& base,
                         const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects)
{
    return paintParts(list, base, boxes, rects, !veiled(list, base));
}

bool Painter::paintParts(const engine::DrawList& list, const Projection& base,
                         const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                         bool mayKeep)
{
    const Projection projection = framed(base);
    std::size_t steady = 0;
    const bool quiet = addUnsettled(list, projection, boxes, rects, steady);
    const bool covered = baker_.coversOutput(list, projection);
    batch_.begin();
    const std::size_t still = keepStill(list, projection, boxes, rects, steady, covered, mayKeep);
    const Under under = still > 0 ? Under::Still : covered ? Under::Nothing : Under::Background;
    paintBands(list, projection, boxes, rects, under, still, list.size());
    text_.endFrame();
    baker_.endFrame();
    return quiet;
}

std::size_t Painter::keepStill(const engine::DrawList& list, const Projection& projection,
                               const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects,
                               std::size_t steady, bool covered, bool mayKeep)
{
    // The leading items that look as they did in the last frame; made into
    // a copy only once they have held still for two frames running, so a
    // list whose far end changes every frame does not make one each frame.
    std::size_t held = 0;
    if (StillCopy::sameProjection(projection, lastProjection_)) {
        const std::size_t most = std::min({steady, last_.size(), list.size()});
        while (held < most && engine::sameItem(last_[held], list[held])) {
            ++held;
        }
    }
    const bool twice = held > 0 && held == lastStill_;
    engine::keepDrawing(list, last_);
    lastProjection_ = projection;
    lastStill_ = held;
    if (!mayKeep || !outputOnCpu(projection)) {
        still_.drop();
        return 0;
    }
    if (still_.fits(list, projection) && still_.layers() <= steady) {
        return still_.layers();
    }
    // The layers changed, or the output's size, view or turn did.
    still_.drop();
    if (!twice || held >= list.size()) {
        return 0;
    }
    const platform::PixelRect whole = platform::outputRect(projection);
    // The whole output now shows only the layers: the rest goes over all of it.
    paintBands(list, projection, boxes, {whole}, covered ? Under::Nothing : Under::Background, 0, held);
    rects.assign(1, whole);
    const std::optional<CpuCanvas::Target> t = canvas_.begin();
    if (!t) {
        return held; // painted over as they stand, though not kept
    }
    still_.keep(list, held, projection, t->pixels + static_cast<std::ptrdiff_t>(t->y) * t->pitch + t->x, t->pitch);
    canvas_.end(*t);
    return held;
}

bool Painter::outputOnCpu(const Projection& projection)
{
    if (mode_ != Mode::PerSprite || !canvas_.active() || canvas_.baking()) {
        return false;
    }
    const std::optional<CpuCanvas::Target> t = canvas_.begin();
    if (!t) {
        return false;
    }
    const platform::PixelRect output = platform::outputRect(projection);
    const bool whole = t->clip == platform::PixelRect{t->x, t->y, t->x + output.x1, t->y + output.y1};
    canvas_.end(*t);
    return whole;
}

void Painter::paintBands(const engine::DrawList& list, const Projection& projection,
                         const std::vector<platform::PixelRect>& boxes, const std::vector<platform::PixelRect>& rects,
                         Under under, std::size_t from, std::size_t to)
{
    // On the CPU a large rectangle is painted a band of rows at a time, so
    // the backdrop, the items and what blends over them (a fade) meet its
    // pixels in the cache rather than each walking the whole window.
    const int band = mode_ == Mode::PerSprite ? kBandRows : std::numeric_limits<int>::max();
    for (const platform::PixelRect& whole : rects) {
        for (int top = whole.y0, bottom = 0; top < whole.y1; top = bottom) {
            bottom = bandEnd(list, boxes, whole, top, band);
            paintBand(list, projection, boxes, {whole.x0, top, whole.x1, bottom}, under, from, to);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::paintBand(const engine::DrawList& list, const Projection& projection,
                        const std::vector<platform::PixelRect>& boxes, const platform::PixelRect& r, Under under,
                        std::size_t from, std::size_t to)
{
    const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(renderer_, &clip);
    if (under == Under::Background) {
        // A clear would ignore the clip rectangle.
        batch_.fill(clip, kBackground);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else if (under == Under::Still) {
        if (const std::optional<CpuCanvas::Target> t = canvas_.begin()) {
            still_.put(t->pixels + static_cast<std::ptrdiff_t>(t->y) * t->pitch + t->x, t->pitch, r);
            canvas_.end(*t);
        }
    }
    for (std::size_t i = from; i < to; ++i) {
        if (i < boxes.size() && boxes[i].overlaps(r)) {
            drawItem(list[i], projection);
        }
    }
    batch_.flush();
}

bool Painter::veiled(const engine::DrawList& list, const Projection& base)
{
    if (mode_ != Mode::PerSprite || !canvas_.active() || canvas_.baking() || list.empty()) {
        return false;
    }
    const engine::DrawItem& top = list.back();
    if (top.drawable == nullptr || top.drawable->isText() || top.drawable->sprite.shape != engine::SpriteShape::Rect) {
        return false;
    }
    const SDL_Color c = toSdl(top.drawable->color);
    if (c.a == 0 || c.a == 255) {
        return false;
    }
    const Projection projection = framed(base);
    const std::optional<Upright> u = batch_.upright(top, projection);
    return u && u->left <= 0 && u->top <= 0 && u->right >= platform::outputRect(projection).x1 &&
           u->bottom >= static_cast<int>(projection.output.y);
}

void Painter::dropVeil()
{
    veil_.drop();
}

bool Painter::veilStale(const Projection& projection) const
{
    const platform::PixelRect output = platform::outputRect(projection);
    return veil_.stale(output.x1, output.y1);
}

bool Painter::paintVeiled(const engine::DrawList& list, const engine::DrawList& under, const Projection& projection,
                          const std::vector<platform::PixelRect>& boxes, std::vector<platform::PixelRect>& rects)
{
    // The fade changes every pixel: the still layers are not kept under it.
    const bool quiet = paintParts(under, projection, boxes, rects, false);
    const std::optional<CpuCanvas::Target> t = canvas_.begin();
    const platform::PixelRect output = platform::outputRect(projection);
    const int w = output.x1;
    const int h = output.y1;
    if (!t || t->clip != platform::PixelRect{t->x, t->y, t->x + w, t->y + h}) {
        // The output is not all on the surface: drawn as a whole instead.
        if (t) {
            canvas_.end(*t);
        }
        const bool settled = paint(list, projection);
        rects.assign(1, output);
        return settled;
    }
    veil_.fit(w, h);
    // What was repainted under the fade goes into the copy, and the fade goes
    // over all of it, as CpuCanvas::fillRows() blends it.
    veil_.take(t->pixels + static_cast<std::ptrdiff_t>(t->y) * t->pitch + t->x, t->pitch, rects);
    veil_.blendOnto(t->pixels, t->pitch, t->clip, argb(toSdl(list.back().drawable->color)));
    canvas_.end(*t);
    return quiet;
}

} // namespace desktop
