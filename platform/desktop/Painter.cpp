#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace desktop {

void Painter::paint(const engine::DrawList& list, const Projection& base)
{
    Projection projection = base;
    projection.fringe = mode_ == Mode::PerSprite ? kSoftwareFringe : 1.0f;
    fringe_ = projection.fringe;
    batches_ = 0;
    SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(renderer_);
    // Untextured geometry blends with the renderer's draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    mesh_.clear();
    for (const engine::DrawItem& item : list) {
        if (item.drawable == nullptr) {
            continue;
        }
        if (item.drawable->isText()) {
            flush();
            drawText(item, projection);
        } else if (!fillUpright(item, projection)) {
            tessellate(item, projection, mesh_);
            if (mode_ == Mode::PerSprite) {
                flush();
            }
        }
    }
    flush();
    text_.endFrame();
}

Painter::Mode Painter::modeFor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::string(info.name) == "software") {
        return Mode::PerSprite;
    }
    return Mode::Batched;
}

void Painter::flush()
{
    if (mesh_.indices.empty()) {
        mesh_.clear();
        return;
    }
    if (mode_ == Mode::Batched) {
        SDL_RenderGeometry(renderer_, nullptr, mesh_.vertices.data(), static_cast<int>(mesh_.vertices.size()),
                           mesh_.indices.data(), static_cast<int>(mesh_.indices.size()));
        ++batches_;
        mesh_.clear();
        return;
    }
    // One sprite: opaque triangles overwrite, the rest blend over them.
    soft_.clear();
    std::size_t solid = 0;
    for (std::size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
        const int a = mesh_.indices[i];
        const int b = mesh_.indices[i + 1];
        const int c = mesh_.indices[i + 2];
        const bool opaque = mesh_.vertices[static_cast<std::size_t>(a)].color.a == 255
            && mesh_.vertices[static_cast<std::size_t>(b)].color.a == 255
            && mesh_.vertices[static_cast<std::size_t>(c)].color.a == 255;
        if (opaque) {
            mesh_.indices[solid++] = a;
            mesh_.indices[solid++] = b;
            mesh_.indices[solid++] = c;
        } else {
            soft_.insert(soft_.end(), {a, b, c});
        }
    }
    const int count = static_cast<int>(mesh_.vertices.size());
    if (solid > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, nullptr, mesh_.vertices.data(), count, mesh_.indices.data(), static_cast<int>(solid));
        ++batches_;
    }
    if (!soft_.empty()) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, mesh_.vertices.data(), count, soft_.data(), static_cast<int>(soft_.size()));
        ++batches_;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    mesh_.clear();
}

void Painter::fill(const SDL_Rect& r, SDL_Color c)
{
    if (c.a == 0 || r.w <= 0 || r.h <= 0) {
        return;
    }
    // Opaque fills replace the pixels outright: the software renderer's fastest path.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

bool Painter::fillUpright(const engine::DrawItem& item, const Projection& projection)
{
    const engine::Drawable& d = *item.drawable;
    const engine::SpriteShape shape = d.sprite.shape;
    const bool rounded = shape == engine::SpriteShape::RoundRect && mode_ == Mode::PerSprite;
    if (shape != engine::SpriteShape::Rect && shape != engine::SpriteShape::Gradient && !rounded) {
        return false;
    }
    // Gradients run top to bottom, so they take this path only when the
    // turn keeps them vertical; rectangles at any quarter turn.
    const float halves = item.rotation / 180.0f;
    const float quarters = item.rotation / 90.0f;
    const bool upright = shape == engine::SpriteShape::Gradient ? halves == std::round(halves)
                                                                : quarters == std::round(quarters);
    if (!std::isfinite(item.rotation) || !upright) {
        return false;
    }
    if (!std::isfinite(item.position.x) || !std::isfinite(item.position.y) || !std::isfinite(item.scale.x)
        || !std::isfinite(item.scale.y) || !std::isfinite(d.sprite.size.x) || !std::isfinite(d.sprite.size.y)) {
        return true;   // nothing sensible to draw
    }
    // The top edge (where `color` is) and the bottom edge, turned and projected.
    const double rad = static_cast<double>(item.rotation) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float hx = 0.5f * d.sprite.size.x * item.scale.x;
    const float hy = 0.5f * d.sprite.size.y * item.scale.y;
    auto corner = [&](float x, float y) {
        return projection.toPixels({item.position.x + x * c - y * s, item.position.y + x * s + y * c});
    };
    const SDL_FPoint a = corner(-hx, hy);    // top-left of the sprite's own frame
    const SDL_FPoint b = corner(hx, -hy);    // bottom-right
    const float limit = 1e7f;
    const float x0 = std::clamp(std::min(a.x, b.x), -1.0f, projection.output.x + 1.0f);
    const float x1 = std::clamp(std::max(a.x, b.x), -1.0f, projection.output.x + 1.0f);
    const float y0 = std::clamp(std::min(a.y, b.y), -limit, limit);
    const float y1 = std::clamp(std::max(a.y, b.y), -limit, limit);
    const int left = static_cast<int>(std::lround(x0));
    const int right = static_cast<int>(std::lround(x1));
    const int top = std::max(0, static_cast<int>(std::lround(y0)));
    const int bottom = std::min(static_cast<int>(projection.output.y), static_cast<int>(std::lround(y1)));
    if (right <= left || bottom <= top) {
        return true;
    }
    const SDL_Color from = toSdl(d.color);
    if (rounded) {
        if (from.a == 0) {
            return true;
        }
        // Corner radii in pixels, across and down the screen.
        const engine::Vec2 ppu = projection.pixelsPerUnit();
        const bool across = std::fmod(std::fabs(quarters), 2.0f) == 1.0f;
        const float r = std::max(d.sprite.radius, 0.0f);
        float rx = r * std::fabs(across ? item.scale.y : item.scale.x) * ppu.x;
        float ry = r * std::fabs(across ? item.scale.x : item.scale.y) * ppu.y;
        const int l = static_cast<int>(std::lround(x0));
        const int t = static_cast<int>(std::lround(y0));
        rx = std::min(rx, 0.5f * static_cast<float>(right - l));
        ry = std::min(ry, 0.5f * static_cast<float>(static_cast<int>(std::lround(y1)) - t));
        flush();
        roundRect(l, t, right, static_cast<int>(std::lround(y1)), rx, ry, from);
        return true;
    }
    if (shape == engine::SpriteShape::Rect) {
        flush();
        fill(SDL_Rect{left, top, right - left, bottom - top}, from);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return true;
    }
    // Rows are coloured by where their centre falls between the two edges;
    // rows of the same 8-bit colour merge into one band.
    const engine::Color& ct = d.color;
    const engine::Color& cb = d.sprite.bottom;
    const float span = b.y - a.y;   // negative when the picture is upside down
    flush();
    int bandTop = top;
    SDL_Color bandColor{};
    for (int row = top; row <= bottom; ++row) {
        SDL_Color rc{};
        if (row < bottom) {
            float t = span != 0.0f ? (static_cast<float>(row) + 0.5f - a.y) / span : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            rc = toSdl({ct.r + (cb.r - ct.r) * t, ct.g + (cb.g - ct.g) * t, ct.b + (cb.b - ct.b) * t,
                        ct.a + (cb.a - ct.a) * t});
        }
        const bool same = row > top && row < bottom && rc.r == bandColor.r && rc.g == bandColor.g
            && rc.b == bandColor.b && rc.a == bandColor.a;
        if (row > top && !same) {
            fill(SDL_Rect{left, bandTop, right - left, row - bandTop}, bandColor);
            bandTop = row;
        }
        bandColor = rc;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

void Painter::roundRect(int x0, int y0, int x1, int y1, float rx, float ry, SDL_Color c)
{
    const int xa = x0 + static_cast<int>(std::lround(rx));
    const int xb = x1 - static_cast<int>(std::lround(rx));
    const int ya = y0 + static_cast<int>(std::lround(ry));
    const int yb = y1 - static_cast<int>(std::lround(ry));
    // The rectangles meet the corner fans on whole-pixel lines, so no pixel
    // is covered twice (which would show on a see-through panel).
    fill(SDL_Rect{xa, y0, xb - xa, y1 - y0}, c);
    fill(SDL_Rect{x0, ya, xa - x0, yb - ya}, c);
    fill(SDL_Rect{xb, ya, x1 - xb, yb - ya}, c);
    const float ex = static_cast<float>(xa - x0);
    const float ey = static_cast<float>(ya - y0);
    if (ex <= 0.0f || ey <= 0.0f) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(std::max(ex, ey)) * 1.6f)), 2, 24);
    struct Corner {
        float cx, cy, sx, sy;
    };
    const Corner corners[4] = {{static_cast<float>(xa), static_cast<float>(ya), -1.0f, -1.0f},
                               {static_cast<float>(xb), static_cast<float>(ya), 1.0f, -1.0f},
                               {static_cast<float>(xb), static_cast<float>(yb), 1.0f, 1.0f},
                               {static_cast<float>(xa), static_cast<float>(yb), -1.0f, 1.0f}};
    SDL_Color clear = c;
    clear.a = 0;
    for (const Corner& k : corners) {
        const int centre = static_cast<int>(mesh_.vertices.size());
        mesh_.vertices.push_back(SDL_Vertex{{k.cx, k.cy}, c, {0.0f, 0.0f}});
        for (int i = 0; i <= steps; ++i) {
            const float a = 0.5f * 3.14159265f * static_cast<float>(i) / static_cast<float>(steps);
            const float ux = k.sx * std::cos(a);
            const float uy = k.sy * std::sin(a);
            mesh_.vertices.push_back(SDL_Vertex{{k.cx + ex * ux, k.cy + ey * uy}, c, {0.0f, 0.0f}});
            // The fade, further out along the radius; it tapers to nothing
            // where the arc meets the crisp straight edges, so no bump shows.
            const float f = fringe_ * std::sin(3.14159265f * static_cast<float>(i) / static_cast<float>(steps));
            mesh_.vertices.push_back(SDL_Vertex{{k.cx + (ex + f) * ux, k.cy + (ey + f) * uy}, clear, {0.0f, 0.0f}});
        }
        for (int i = 0; i < steps; ++i) {
            const int p = centre + 1 + 2 * i;   // arc point i; p + 1 its fringe point
            mesh_.indices.insert(mesh_.indices.end(), {centre, p, p + 2});
            mesh_.indices.insert(mesh_.indices.end(), {p, p + 1, p + 3});
            mesh_.indices.insert(mesh_.indices.end(), {p, p + 3, p + 2});
        }
    }
    flush();
}

void Painter::drawText(const engine::DrawItem& item, const Projection& projection)
{
    const engine::Drawable& d = *item.drawable;
    const SDL_Color color = toSdl(d.color);
    if (color.a == 0 || !std::isfinite(item.position.x) || !std::isfinite(item.position.y)
        || !std::isfinite(item.rotation) || !std::isfinite(item.scale.x) || !std::isfinite(item.scale.y)
        || !std::isfinite(d.text.size)) {
        return;
    }
    const engine::Vec2 ppu = projection.pixelsPerUnit();
    const float sy = std::fabs(item.scale.y);
    const float sx = std::fabs(item.scale.x);
    const float wantPx = d.text.size * sy * ppu.y;
    if (!(wantPx >= 1.0f) || sx == 0.0f) {
        return;
    }
    const int pixelSize = std::min(static_cast<int>(std::lround(wantPx)), TextCache::kMaxPixelSize);
    const TextCache::Label* label = text_.get(d.text.text, pixelSize, d.text.align);
    if (label == nullptr) {
        return;
    }
    // The texture was rendered at a whole pixel size; scale it to the exact
    // size, and stretch it sideways by the object's aspect.
    const float k = wantPx / static_cast<float>(label->pixelSize);
    const float h = static_cast<float>(label->height) * k;
    const float w = static_cast<float>(label->width) * k * (sx / sy) * (ppu.x / std::max(ppu.y, 1e-6f));

    // Where the block's centre sits, in world units along the label's own x axis.
    float shift = 0.0f;
    if (d.text.align == engine::TextAlign::Left) shift = 0.5f * w / ppu.x;
    if (d.text.align == engine::TextAlign::Right) shift = -0.5f * w / ppu.x;
    const double rad = static_cast<double>(item.rotation) * 3.14159265358979323846 / 180.0;
    const engine::Vec2 centre{item.position.x + shift * static_cast<float>(std::cos(rad)),
                              item.position.y + shift * static_cast<float>(std::sin(rad))};
    const SDL_FPoint c = projection.toPixels(centre);
    SDL_FRect dst{c.x - 0.5f * w, c.y - 0.5f * h, w, h};

    // Turning the picture upside down is a flip on both axes (the same as
    // half a turn), on top of any mirroring by negative scales.
    const float angle = item.rotation;
    int flip = SDL_FLIP_NONE;
    if (item.scale.x < 0.0f) flip ^= SDL_FLIP_HORIZONTAL;
    if (item.scale.y < 0.0f) flip ^= SDL_FLIP_VERTICAL;
    if (projection.upsideDown) flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    if (angle == 0.0f && std::fabs(k - 1.0f) < 0.02f && std::fabs(sx - sy) < 1e-4f) {
        // Upright at its own size: land on whole pixels so glyphs stay sharp.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
        dst.w = static_cast<float>(label->width);
        dst.h = static_cast<float>(label->height);
    }
    SDL_SetTextureColorMod(label->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(label->texture, color.a);
    if (angle == 0.0f && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, label->texture, nullptr, &dst);
        return;
    }
    // Screen y runs down, so a counter-clockwise turn in the world is a
    // negative angle for SDL, which turns clockwise. The texture's linear
    // scale mode keeps turned glyphs smooth on every renderer.
    SDL_RenderCopyExF(renderer_, label->texture, nullptr, &dst, -static_cast<double>(angle), nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

} // namespace desktop
