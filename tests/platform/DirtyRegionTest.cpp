#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/DirtyRegion.h"
#include "platform/common/Shapes.h"
#include "tests/platform/ShapeFixtures.h"

namespace {

using engine::Drawable;
using engine::DrawItem;
using engine::DrawList;
using engine::SpriteShape;
using engine::Vec2;
using platform::DirtyRegion;
using platform::PixelRect;
using platform::Projection;

using fixtures::portrait;
using fixtures::sprite;

bool covers(const std::vector<PixelRect>& rects, const PixelRect& box)
{
    // Every pixel of the box lies in some rectangle (boxes are small here).
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            bool in = false;
            for (const PixelRect& r : rects) {
                in = in || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
            }
            if (!in) {
                return false;
            }
        }
    }
    return true;
}

long long area(const std::vector<PixelRect>& rects)
{
    long long n = 0;
    for (const PixelRect& r : rects) {
        n += r.area();
    }
    return n;
}

// A still field of blocks with one ball, the way a level looks.
struct Field {
    Drawable block = sprite(SpriteShape::RoundRect, {0.6f, 0.3f});
    Drawable ball = sprite(SpriteShape::Circle, {0.3f, 0.3f});
    DrawList list;
    Projection projection = portrait();
    DirtyRegion region;
    DirtyRegion::Bounds bounds = [this](const DrawItem& item) { return platform::spriteBounds(item, projection); };

    explicit Field(DirtyRegion::Gathering gathering = {}) : region(gathering)
    {
        for (float r = 0; r < 10; ++r) {
            for (float c = 0; c < 6; ++c) {
                list.push_back(DrawItem{&block, {-2.0f + 0.8f * c, -4.0f + 0.9f * r}, {1, 1}, 0.0f, 2.0f});
            }
        }
        list.push_back(DrawItem{&ball, {0.0f, 0.0f}, {1, 1}, 0.0f, 1.0f});
    }
    const std::vector<PixelRect>& update() { return region.update(list, projection, bounds); }
};

TEST(DirtyRegion, FirstFrameIsWholeAndAnUnchangedFrameIsNothing)
{
    Field f;
    const std::vector<PixelRect> first = f.update();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (PixelRect{0, 0, 450, 800}));
    EXPECT_TRUE(f.update().empty());
    // The same picture from other drawables (a copy of the block) is still the same picture.
    Drawable copy = f.block;
    f.list[3].drawable = &copy;
    EXPECT_TRUE(f.update().empty());
}

TEST(DirtyRegion, AMovingBallDirtiesItsOldAndNewBoxesOnly)
{
    Field f;
    f.update();
    DrawItem& ball = f.list.back();
    const PixelRect before = platform::spriteBounds(ball, f.projection);
    ball.position = {0.1f, 0.05f};
    const PixelRect after = platform::spriteBounds(ball, f.projection);
    const std::vector<PixelRect> rects = f.update();
    ASSERT_FALSE(rects.empty());
    EXPECT_TRUE(covers(rects, before));
    EXPECT_TRUE(covers(rects, after));
    EXPECT_LT(area(rects), 2 * (before.area() + after.area()));
}

TEST(DirtyRegion, ChangesOfLookOrOrderAreSeen)
{
    struct Case {
        const char* what;
        void (*change)(Field&);
    };
    const Case cases[] = {
        {"colour", [](Field& f) { f.block.color.a = 0.5f; }},
        {"turn", [](Field& f) { f.list[7].rotation = 10.0f; }},
        {"scale",
         [](Field& f) {
             f.list[7].scale = {1.2f, 1.0f};
         }},
        {"depth", [](Field& f) { f.list[7].z = 1.5f; }},
        {"shape", [](Field& f) { f.ball.sprite.shape = SpriteShape::Star; }},
        {"removed", [](Field& f) { f.list.erase(f.list.begin() + 20); }},
        {"added",
         [](Field& f) {
             f.list.insert(f.list.begin() + 20, DrawItem{&f.ball, {1.0f, 1.0f}});
         }},
        {"swapped", [](Field& f) { std::swap(f.list[4], f.list[40]); }},
    };
    for (const Case& c : cases) {
        Field f;
        f.update();
        const DrawList was = f.list;
        std::vector<PixelRect> wasBoxes;
        for (const DrawItem& item : was) {
            wasBoxes.push_back(platform::spriteBounds(item, f.projection));
        }
        c.change(f);
        const std::vector<PixelRect> rects = f.update();
        EXPECT_FALSE(rects.empty()) << c.what;
        EXPECT_LT(area(rects), 450 * 800) << c.what << ": only part of the output should be repainted";
        // Every item whose place or look changed is covered, where it was and where it is.
        for (std::size_t i = 0; i < std::min(was.size(), f.list.size()); ++i) {
            const bool same = engine::sameItem(engine::keepDrawing({was[i]})[0], f.list[i]);
            if (!same && was.size() == f.list.size()) {
                EXPECT_TRUE(covers(rects, wasBoxes[i])) << c.what << " item " << i;
                EXPECT_TRUE(covers(rects, platform::spriteBounds(f.list[i], f.projection))) << c.what << " item " << i;
            }
        }
        EXPECT_TRUE(f.update().empty()) << c.what;
    }
}

TEST(DirtyRegion, ANewProjectionOrAnInvalidateRepaintsEverything)
{
    Field f;
    f.update();
    f.projection.view.center.y += 0.01f; // the camera moved
    EXPECT_EQ(f.update().size(), 1u);
    EXPECT_EQ(f.region.dirtyPixels(), 450 * 800);
    EXPECT_TRUE(f.update().empty());
    f.region.invalidate();
    EXPECT_EQ(f.region.dirtyPixels(), 0);
    EXPECT_EQ(f.update().size(), 1u);
    EXPECT_EQ(f.region.dirtyPixels(), 450 * 800);
}

TEST(DirtyRegion, ScatteredChangesStayFewAndCovered)
{
    // However eagerly the boxes are gathered, each changed box stays covered.
    const std::vector<DirtyRegion::Gathering> gatherings{{}, DirtyRegion::kFewer, {1, 4}, {0, 0}, {99, 1}};
    for (const DirtyRegion::Gathering& g : gatherings) {
        SCOPED_TRACE(testing::Message() << "at most " << g.maxRects << ", fold share " << g.foldShare);
        Field f(g);
        f.update();
        std::vector<PixelRect> changed;
        for (std::size_t i = 0; i < f.list.size(); i += 7) {
            changed.push_back(platform::spriteBounds(f.list[i], f.projection));
            f.list[i].rotation = 30.0f;
            changed.push_back(platform::spriteBounds(f.list[i], f.projection));
        }
        const std::vector<PixelRect> rects = f.update();
        EXPECT_GE(rects.size(), 1u);
        EXPECT_LE(rects.size(), std::clamp<std::size_t>(g.maxRects, 1, DirtyRegion::kMaxRects));
        for (const PixelRect& r : rects) {
            EXPECT_FALSE(r.empty());
        }
        for (const PixelRect& box : changed) {
            EXPECT_TRUE(covers(rects, platform::intersect(box, PixelRect{0, 0, 450, 800})));
        }
    }
}

// The box must hold every pixel the tessellator paints, for every shape,
// turned, mirrored, and upside down.
TEST(DirtyRegion, SpriteBoundsHoldEveryTriangle)
{
    Drawable poly = sprite(SpriteShape::Polygon, {1, 1});
    poly.sprite.points = {{-0.5f, -0.3f}, {0.6f, -0.2f}, {0.1f, 0.7f}};
    Drawable ring = sprite(SpriteShape::Ring, {1.2f, 0.8f});
    ring.sprite.thickness = 0.1f;
    Drawable round = sprite(SpriteShape::RoundRect, {1.5f, 0.5f});
    round.sprite.radius = 0.2f;
    const Drawable shapes[] = {
        sprite(SpriteShape::Rect, {1.0f, 0.4f}),   round, sprite(SpriteShape::Circle, {0.5f, 0.5f}),  ring,
        sprite(SpriteShape::Star, {0.46f, 0.46f}), poly,  sprite(SpriteShape::Gradient, {6.0f, 2.0f})};
    for (const Drawable& d : shapes) {
        for (float turn : {0.0f, 17.0f, 90.0f, 225.0f}) {
            for (bool upsideDown : {false, true}) {
                Projection p = portrait();
                p.upsideDown = upsideDown;
                p.fringe = 1.6f;
                const DrawItem item{&d, {0.7f, -1.3f}, {1.3f, -0.8f}, turn, 0.0f};
                platform::Mesh mesh;
                platform::tessellate(item, p, mesh);
                ASSERT_FALSE(mesh.vertices.empty());
                const PixelRect box = platform::spriteBounds(item, p);
                std::vector<PixelRect> pieces;
                platform::spriteFootprint(item, p, pieces);
                for (const platform::Vertex& v : mesh.vertices) {
                    bool inPiece = false;
                    for (const PixelRect& r : pieces) {
                        inPiece =
                            inPiece ||
                            (v.position.x >= static_cast<float>(r.x0) && v.position.x <= static_cast<float>(r.x1) &&
                             v.position.y >= static_cast<float>(r.y0) && v.position.y <= static_cast<float>(r.y1));
                    }
                    EXPECT_TRUE(inPiece) << static_cast<int>(d.sprite.shape) << " " << turn;
                    EXPECT_GE(v.position.x, static_cast<float>(box.x0))
                        << static_cast<int>(d.sprite.shape) << " " << turn;
                    EXPECT_LE(v.position.x, static_cast<float>(box.x1))
                        << static_cast<int>(d.sprite.shape) << " " << turn;
                    EXPECT_GE(v.position.y, static_cast<float>(box.y0))
                        << static_cast<int>(d.sprite.shape) << " " << turn;
                    EXPECT_LE(v.position.y, static_cast<float>(box.y1))
                        << static_cast<int>(d.sprite.shape) << " " << turn;
                }
            }
        }
    }
}

// A drifting background streak: a long thin line at -25 degrees. Its
// footprint is a run of small boxes, far less than the box round it, and a
// step of the streak repaints about that, not the box.
TEST(DirtyRegion, ASlantedStreakIsCoveredAlongItsLength)
{
    Drawable streak = sprite(SpriteShape::RoundRect, {1.1f, 0.06f});
    streak.sprite.radius = 0.03f;
    const DrawItem item{&streak, {0.3f, -1.0f}, {1, 1}, -25.0f, 18.0f};
    const Projection p = portrait();
    std::vector<PixelRect> pieces;
    platform::spriteFootprint(item, p, pieces);
    ASSERT_GT(pieces.size(), 1u);
    EXPECT_LT(area(pieces) * 4, platform::spriteBounds(item, p).area() * 3);
    // Every pixel of the streak, sampled along its length and width, is in a piece.
    platform::Mesh mesh;
    platform::tessellate(item, p, mesh);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const platform::Point a = mesh.vertices[static_cast<std::size_t>(mesh.indices[t])].position;
        const platform::Point b = mesh.vertices[static_cast<std::size_t>(mesh.indices[t + 1])].position;
        const platform::Point c = mesh.vertices[static_cast<std::size_t>(mesh.indices[t + 2])].position;
        for (float u = 0.0f; u <= 1.0f; u += 0.125f) {
            for (float v = 0.0f; u + v <= 1.0f; v += 0.125f) {
                const float x = a.x + u * (b.x - a.x) + v * (c.x - a.x);
                const float y = a.y + u * (b.y - a.y) + v * (c.y - a.y);
                const PixelRect px{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                                   static_cast<int>(std::floor(x)) + 1, static_cast<int>(std::floor(y)) + 1};
                EXPECT_TRUE(covers(pieces, px)) << x << "," << y;
            }
        }
    }

    DirtyRegion region;
    DrawList list{item};
    const auto bounds = [&](const DrawItem& i) { return platform::spriteBounds(i, p); };
    region.update(list, p, bounds);
    list[0].position.x += 0.02f;
    list[0].position.y -= 0.01f;
    region.update(list, p, bounds);
    EXPECT_LT(region.dirtyPixels(), platform::spriteBounds(item, p).area());
}

TEST(DirtyRegion, OddPlacesGiveTheWholeOutputOrNothing)
{
    const Drawable d = sprite(SpriteShape::Circle, {0.5f, 0.5f});
    const Projection p = portrait();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(platform::spriteBounds(DrawItem{&d, {nan, 0.0f}}, p), (PixelRect{0, 0, 450, 800}));
    EXPECT_EQ(platform::spriteBounds(DrawItem{&d, {0.0f, 0.0f}, {inf, 1.0f}}, p), (PixelRect{0, 0, 450, 800}));
    EXPECT_EQ(platform::spriteBounds(DrawItem{&d, {0.0f, 0.0f}, {1, 1}, nan}, p), (PixelRect{0, 0, 450, 800}));
    // Far away: a finite box that a repaint clips away.
    const PixelRect far = platform::spriteBounds(DrawItem{&d, {3.0e9f, -3.0e9f}}, p);
    EXPECT_TRUE(platform::intersect(far, PixelRect{0, 0, 450, 800}).empty());

    DirtyRegion region;
    DrawList list{DrawItem{&d, {0.0f, 0.0f}}};
    const auto bounds = [&](const DrawItem& item) { return platform::spriteBounds(item, p); };
    region.update(list, p, bounds);
    list[0].position = {3.0e9f, 0.0f}; // flung off screen: only its old box is repainted
    const std::vector<PixelRect> rects = region.update(list, p, bounds);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LT(rects[0].area(), 100 * 100);
}

} // namespace
