// Layout checks for the screen tests: a label's size estimated from its text
// a little above the real widths of the game's bold font, and an object's
// world-space box. The menu and the level layout tests share them, so both
// judge captions by one rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/Drawable.h"
#include "engine/Object.h"

namespace layout {

// Estimated advance of one character in line heights.
inline float advance(char32_t c)
{
    if (c == U' ' || c == U'i' || c == U'l' || c == U'I' || c == U'j' || c == U'.' || c == U',' || c == U'\'' ||
        c == U'!') {
        return 0.37f;
    }
    if (c == U'f' || c == U't' || c == U'r') {
        return 0.5f;
    }
    if ((c >= U'A' && c <= U'Z') || (c >= 0x410 && c <= 0x42F) || c == U'm' || c == U'w' || c == U'ш' || c == U'щ' ||
        c == U'ж' || c == U'ю' || c == U'ы' || (c >= 0xC0 && c <= 0xDE)) {
        return 0.8f;
    }
    return 0.68f;
}

// Width and height of a label's block in world units (before the object's scale).
inline engine::Vec2 textSize(const engine::TextLabel& t)
{
    float widest = 0.0f;
    float line = 0.0f;
    int lines = 1;
    for (std::size_t i = 0; i < t.text.size();) {
        const auto b = static_cast<unsigned char>(t.text[i]);
        char32_t c = b;
        int len = 1;
        if (b >= 0xF0) {
            len = 4;
            c = b & 0x07u;
        } else if (b >= 0xE0) {
            len = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xC0) {
            len = 2;
            c = b & 0x1Fu;
        }
        for (int k = 1; k < len && i + static_cast<std::size_t>(k) < t.text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(t.text[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        i += static_cast<std::size_t>(len);
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
        } else {
            line += advance(c) * t.size;
        }
    }
    return {std::max(widest, line), t.size * static_cast<float>(lines)};
}

struct Box {
    float left, right, bottom, top;
};

inline Box bounds(const engine::Object& o)
{
    const engine::Object::World w = o.world();
    const engine::Drawable& d = o.drawable();
    engine::Vec2 half =
        d.isText() ? engine::Vec2{0.5f * textSize(d.text).x, 0.5f * textSize(d.text).y} : d.halfExtents();
    half = {std::fabs(half.x * w.scale.x), std::fabs(half.y * w.scale.y)};
    if (w.rotation != 0.0f) {
        const float r = std::sqrt(half.x * half.x + half.y * half.y);
        half = {r, r};
    }
    return {w.position.x - half.x, w.position.x + half.x, w.position.y - half.y, w.position.y + half.y};
}

} // namespace layout
