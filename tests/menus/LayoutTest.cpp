// The menu screens laid out for portrait phones from 9:16 to 9:21 and for a
// 3:4 tablet, in every label language: nothing off screen (the level grid
// scrolls, so only its width counts), every button large enough for a
// thumb, every caption inside its button. Text widths are estimated a little
// above the real widths of the game's bold font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MenuFixture.h"
#include "input/PressButton.h"
#include "menus/ml_buton.h"

using menutest::Game;

namespace {

constexpr float kThumb = 0.75f; // world units: about 10 mm on a phone five units wide

// Estimated advance of one character in line heights.
float advance(char32_t c)
{
    if (c == U' ' || c == U'i' || c == U'l' || c == U'I' || c == U'j' || c == U'.' || c == U',' || c == U'\'' ||
        c == U'!') {
        return 0.37f;
    }
    if (c == U'f' || c == U't' || c == U'r') {
        return 0.5f;
    }
    if ((c >= U'A' && c <= U'Z') || (c >= 0x410 && c <= 0x42F) || c == U'm' || c == U'w' || c == U'ш' || c == U'щ' ||
        c == U'ж' || c == U'ю' || c == U'ы' || c == 0xC9 || c == 0xDA) {
        return 0.8f;
    }
    return 0.68f;
}

// Width and height of a label's block in world units (before the object's scale).
engine::Vec2 textSize(const engine::TextLabel& t)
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

Box bounds(const engine::Object& o)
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

bool isButton(const engine::Object& o)
{
    return o.find<PressButton>() != nullptr || o.find<ml_buton>() != nullptr;
}

const engine::Object* buttonOf(const engine::Object& o)
{
    for (const engine::Object* p = o.parent(); p != nullptr; p = p->parent()) {
        if (isButton(*p)) {
            return p;
        }
    }
    return nullptr;
}

bool inGrid(const engine::Object& o)
{
    for (const engine::Object* p = &o; p != nullptr; p = p->parent()) {
        if (p->name() == "Grid") {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(Layout, EveryMenuScreenFitsPortraitPhonesAndATabletInEveryLanguage)
{
    const char* scenes[] = {"Menu", "Menu_levels", "Menu_Settings", "Menu_Rating"};
    const engine::Vec2 screens[] = {{1080, 1920}, {1080, 2340}, {1080, 2520}, {1536, 2048}};
    const char* languages[] = {"en", "ru", "es", "pt", "fr", "it", "de"};
    for (const char* scene : scenes) {
        for (const engine::Vec2 screen : screens) {
            for (const char* lang : languages) {
                Game g;
                g.useLevels(30);
                g.settle();
                g.store.set(keys::blackout, 0); // the menu at its full size
                g.store.set(keys::levelOpen, 30);
                g.platform.setScreenSize(screen);
                g.platform.setLanguage(lang);
                g.start(scene);
                g.tick(3);
                const engine::View v = g.runtime->view();
                const std::string where = std::string(scene) + " " + lang + " " + std::to_string(int(screen.x)) + "x" +
                                          std::to_string(int(screen.y));
                int buttons = 0;
                for (const engine::Object* o : g.runtime->objects()) {
                    if (isButton(*o)) {
                        ++buttons;
                        const engine::Vec2 s = o->worldScale();
                        EXPECT_GE(std::fabs(s.x), kThumb) << where << " " << o->name();
                        EXPECT_GE(std::fabs(s.y), kThumb) << where << " " << o->name();
                    }
                    if (!o->hasDrawable() || o->drawable().color.a == 0.0f) {
                        continue;
                    }
                    const Box b = bounds(*o);
                    const bool coversView = b.left <= v.center.x - v.halfWidth() &&
                                            b.right >= v.center.x + v.halfWidth() &&
                                            b.bottom <= v.center.y - v.halfHeight && b.top >= v.center.y + v.halfHeight;
                    if (coversView) {
                        continue; // backgrounds and the fade panel
                    }
                    EXPECT_GE(b.left, v.center.x - v.halfWidth()) << where << " " << o->name();
                    EXPECT_LE(b.right, v.center.x + v.halfWidth()) << where << " " << o->name();
                    if (!inGrid(*o)) {
                        EXPECT_GE(b.bottom, v.center.y - v.halfHeight) << where << " " << o->name();
                        EXPECT_LE(b.top, v.center.y + v.halfHeight) << where << " " << o->name();
                    }
                    const engine::Object* button = buttonOf(*o);
                    if (o->drawable().isText() && button != nullptr) {
                        const engine::Vec3 c = button->position();
                        const engine::Vec2 s = button->worldScale();
                        EXPECT_GE(b.left, c.x - 0.5f * std::fabs(s.x)) << where << " " << o->name() << " in its button";
                        EXPECT_LE(b.right, c.x + 0.5f * std::fabs(s.x))
                            << where << " " << o->name() << " in its button";
                        EXPECT_GE(b.bottom, c.y - 0.5f * std::fabs(s.y))
                            << where << " " << o->name() << " in its button";
                        EXPECT_LE(b.top, c.y + 0.5f * std::fabs(s.y)) << where << " " << o->name() << " in its button";
                    }
                }
                EXPECT_GT(buttons, 0) << where;
            }
        }
    }
}
