/*
 * Checks that a kept drawing matches its draw list until something visible changes: the contents
 * of a drawable, the placement of an item, or the order or length of the list. Every case starts
 * from the same two-item picture and applies one change, so a failure names the property that the
 * comparison overlooked.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Drawable.h"

namespace {

using engine::Drawable;
using engine::DrawItem;
using engine::DrawList;

TEST(Drawing, TheSamePictureIsSameAndEveryVisibleChangeIsNot)
{
    Drawable star;
    star.kind = Drawable::Kind::Sprite;
    star.sprite.shape = engine::SpriteShape::Polygon;
    star.sprite.points = {{0, 1}, {1, 0}, {-1, 0}};
    Drawable caption;
    caption.kind = Drawable::Kind::Text;
    caption.text.text = "Level 1";

    struct Case {
        const char* what;
        std::function<void(Drawable&, Drawable&, DrawList&)> change;
    };
    const Case cases[] = {
        {"a colour", [](Drawable& s, Drawable&, DrawList&) { s.color.a = 0.5f; }},
        {"a text", [](Drawable&, Drawable& c, DrawList&) { c.text.text = "Level 2"; }},
        {"a text size", [](Drawable&, Drawable& c, DrawList&) { c.text.size = 0.6f; }},
        {"an outline point", [](Drawable& s, Drawable&, DrawList&) { s.sprite.points[2].y = 0.1f; }},
        {"a shape", [](Drawable& s, Drawable&, DrawList&) { s.sprite.shape = engine::SpriteShape::Star; }},
        {"a position", [](Drawable&, Drawable&, DrawList& l) { l[0].position.y += 0.001f; }},
        {"a scale", [](Drawable&, Drawable&, DrawList& l) { l[1].scale.x = 2.0f; }},
        {"a rotation", [](Drawable&, Drawable&, DrawList& l) { l[0].rotation = 1.0f; }},
        {"the order", [](Drawable&, Drawable&, DrawList& l) { std::swap(l[0], l[1]); }},
        {"one item fewer", [](Drawable&, Drawable&, DrawList& l) { l.pop_back(); }},
        {"a NaN position", [](Drawable&, Drawable&, DrawList& l) { l[0].position.x = std::nanf(""); }},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, because a change writes into them. The list's items point at
        // s and t, so edits to either show through the list without rebuilding it.
        Drawable s = star;
        Drawable t = caption;
        DrawList list{DrawItem{&s, {0, 1}, {1, 1}, 0, 1}, DrawItem{&t, {0, 2}, {1, 1}, 0, 0}};
        // The kept drawing needs its own copy of what the items point at. If it held only the
        // pointers, setting s.color.a to 0.5 would alter both sides and they would still compare
        // equal.
        const engine::Drawing kept = engine::keepDrawing(list);
        EXPECT_TRUE(engine::sameDrawing(kept, list)) << c.what;
        c.change(s, t, list);
        EXPECT_FALSE(engine::sameDrawing(kept, list)) << c.what;
        if (std::string(c.what) == "a NaN position") {
            // NaN is unequal even to itself, so a list holding one does not match a copy taken
            // from it a moment ago.
            EXPECT_FALSE(engine::sameDrawing(engine::keepDrawing(list), list)) << "NaN is painted again";
        }
    }
}

} // namespace
