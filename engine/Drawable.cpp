#include "engine/Drawable.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 Drawable::outlineHalfExtents() const
{
    if (kind == Kind::Text) {
        // A rough box: 0.6 of the line height per character of the longest line.
        std::size_t longest = 0;
        std::size_t lines = 1;
        std::size_t run = 0;
        for (unsigned char c : text.text) {
            if (c == '\n') {
                longest = std::max(longest, run);
                run = 0;
                ++lines;
            } else if ((c & 0xC0) != 0x80) { // count UTF-8 characters, not bytes
                ++run;
            }
        }
        longest = std::max(longest, run);
        return {0.3f * text.size * static_cast<float>(longest), 0.5f * text.size * static_cast<float>(lines)};
    }
    if (sprite.shape == SpriteShape::Polygon) {
        Vec2 h;
        for (const Vec2& p : sprite.points) {
            h.x = std::max(h.x, std::fabs(p.x));
            h.y = std::max(h.y, std::fabs(p.y));
        }
        return h;
    }
    return {0.5f * sprite.size.x, 0.5f * sprite.size.y};
}

namespace {

bool same(Vec2 a, Vec2 b)
{
    return a.x == b.x && a.y == b.y;
}
bool same(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool same(const Drawable& a, const Drawable& b)
{
    if (a.kind != b.kind || !same(a.color, b.color)) {
        return false;
    }
    if (a.kind == Drawable::Kind::Text) {
        return a.text.size == b.text.size && a.text.align == b.text.align && a.text.text == b.text.text;
    }
    if (a.kind == Drawable::Kind::None) {
        return true;
    }
    const Sprite& x = a.sprite;
    const Sprite& y = b.sprite;
    return x.shape == y.shape && same(x.size, y.size) && x.radius == y.radius && x.thickness == y.thickness &&
           same(x.bottom, y.bottom) && x.points.size() == y.points.size() &&
           std::equal(x.points.begin(), x.points.end(), y.points.begin(), [](Vec2 p, Vec2 q) { return same(p, q); });
}

} // namespace

Drawing keepDrawing(const DrawList& list)
{
    Drawing out;
    keepDrawing(list, out);
    return out;
}

void keepDrawing(const DrawList& list, Drawing& kept)
{
    static const Drawable none;
    kept.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DrawItem& item = list[i];
        DrawnItem& k = kept[i];
        k.drawable = item.drawable != nullptr ? *item.drawable : none;
        k.position = item.position;
        k.scale = item.scale;
        k.rotation = item.rotation;
        k.z = item.z;
    }
}

bool sameItem(const DrawnItem& was, const DrawItem& now)
{
    static const Drawable none;
    return same(was.position, now.position) && same(was.scale, now.scale) && was.rotation == now.rotation &&
           was.z == now.z && same(was.drawable, now.drawable != nullptr ? *now.drawable : none);
}

bool sameDrawing(const Drawing& last, const DrawList& list)
{
    if (last.size() != list.size()) {
        return false;
    }
    // One empty drawable for items without one, made once: a Drawable holds
    // a string and a vector, too dear to build for every item of every frame.
    static const Drawable none;
    // Places first, over the whole list: they are cheap and are what changes
    // most often; shapes and texts only once every place matched.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DrawItem& now = list[i];
        const DrawnItem& was = last[i];
        if (!same(was.position, now.position) || !same(was.scale, now.scale) || was.rotation != now.rotation ||
            was.z != now.z) {
            return false;
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!same(last[i].drawable, list[i].drawable != nullptr ? *list[i].drawable : none)) {
            return false;
        }
    }
    return true;
}

} // namespace engine
