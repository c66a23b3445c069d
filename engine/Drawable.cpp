#include "engine/Drawable.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 Drawable::halfExtents() const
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
            } else if ((c & 0xC0) != 0x80) {   // count UTF-8 characters, not bytes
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

} // namespace engine
