/*
 * Checks how shapes become triangles, how world units map to pixels and how floats are rounded.
 * Most tests build a drawable, pass it to tessellate with the portrait projection and measure the
 * mesh: opaque triangles are summed and compared with an area worked out by hand, and alpha tells
 * the fringe from the fill. The others use input with nothing to draw, outlines that cross
 * themselves, and numbers at the limits of an int.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/common/Shapes.h"
#include "tests/platform/ShapeFixtures.h"

namespace {

using engine::Drawable;
using engine::DrawItem;
using engine::SpriteShape;
using engine::Vec2;
using platform::Mesh;
using platform::Projection;
using platform::tessellate;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPx = 80.0; // pixels per unit: 800 px for a half-height of 5

using fixtures::portrait;
using fixtures::sprite;

// i is a position in the index list, not a triangle number, so callers step by 3. The result is
// half the cross product of two edges, made absolute so that winding and mirroring don't matter,
// and worked out in double to keep float error out of the sum.
double triArea(const Mesh& m, std::size_t i)
{
    const platform::Point a = m.vertices[static_cast<std::size_t>(m.indices[i])].position;
    const platform::Point b = m.vertices[static_cast<std::size_t>(m.indices[i + 1])].position;
    const platform::Point c = m.vertices[static_cast<std::size_t>(m.indices[i + 2])].position;
    return 0.5 * std::fabs((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                           (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y));
}

// The area of the opaque triangles: the shape itself, fringe left out.
double fillArea(const Mesh& m)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        bool opaque = true;
        for (std::size_t k = 0; k < 3; ++k) {
            // One faded corner marks a fringe triangle. This works only for drawables with full
            // alpha, since a translucent fill would count as nothing.
            opaque = opaque && m.vertices[static_cast<std::size_t>(m.indices[i + k])].color.a == 255;
        }
        if (opaque) {
            area += triArea(m, i);
        }
    }
    return area;
}

TEST(Shapes, EachShapeCoversItsAreaOnScreen)
{
    // The star splits into ten triangles from its centre, each between a tip at 80 px and an inner
    // corner at 40 px, 36 degrees apart. One is about 940 square pixels, the whole star about
    // 9,405.
    const double starTriangle = 0.5 * 80.0 * 40.0 * std::sin(kPi / 5.0);
    Drawable rr = sprite(SpriteShape::RoundRect, {2.0f, 1.0f});
    rr.sprite.radius = 0.25f;
    Drawable ring = sprite(SpriteShape::Ring, {2.0f, 2.0f});
    ring.sprite.thickness = 0.25f;
    Drawable thickRing = sprite(SpriteShape::Ring, {2.0f, 2.0f});
    thickRing.sprite.thickness = 5.0f; // no hole left: a disc
    Drawable ell = sprite(SpriteShape::Polygon, {1.0f, 1.0f});
    // Its area is 2 * 0.5 for the foot plus 0.5 * 1.5 for the upright, 1.75 in all.
    ell.sprite.points = {{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}}; // an L, concave
    Drawable ellBackwards = ell;
    std::reverse(ellBackwards.sprite.points.begin(), ellBackwards.sprite.points.end());
    struct Case {
        const char* what;
        Drawable d;
        Vec2 scale;
        float rotation;
        double area; // pixels
        // A fraction of the area, not pixels: 1e-3 on the 12,800 px rectangle allows 12.8 px.
        double tolerance;
    };
    // Rounding four corners of radius r removes (4 - pi) * r * r, and 0.0625 is 0.25 squared. The
    // ring's band is 0.25 units or 20 px, so its hole has a radius of 60 px.
    const Case cases[] = {
        {"rect", sprite(SpriteShape::Rect, {2.0f, 1.0f}), {1, 1}, 0, 2.0 * 1.0 * kPx * kPx, 1e-3},
        {"rect turned 37", sprite(SpriteShape::Rect, {2.0f, 1.0f}), {1, 1}, 37, 2.0 * kPx * kPx, 1e-3},
        {"rect mirrored", sprite(SpriteShape::Rect, {2.0f, 1.0f}), {-1, 1}, 0, 2.0 * kPx * kPx, 1e-3},
        {"gradient", sprite(SpriteShape::Gradient, {2.0f, 1.0f}), {1, 1}, 0, 2.0 * kPx * kPx, 1e-3},
        // Curves are chords at most a quarter pixel inside the true edge.
        {"round rect", rr, {1, 1}, 0, (2.0 - (4.0 - kPi) * 0.0625) * kPx * kPx, 6e-3},
        {"circle", sprite(SpriteShape::Circle, {2.0f, 2.0f}), {1, 1}, 0, kPi * kPx * kPx, 6e-3},
        {"ellipse from scale", sprite(SpriteShape::Circle, {2.0f, 2.0f}), {2.0f, 0.5f}, 0, kPi * 160.0 * 40.0, 6e-3},
        {"ring", ring, {1, 1}, 0, kPi * (80.0 * 80.0 - 60.0 * 60.0), 1e-2},
        {"ring with no hole", thickRing, {1, 1}, 0, kPi * kPx * kPx, 6e-3},
        {"star", sprite(SpriteShape::Star, {2.0f, 2.0f}), {1, 1}, 0, 10.0 * starTriangle, 1e-3},
        {"concave polygon", ell, {1, 1}, 0, 1.75 * kPx * kPx, 1e-3},
        {"concave polygon, other winding", ellBackwards, {1, 1}, 90, 1.75 * kPx * kPx, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        tessellate(DrawItem{&c.d, {0.3f, -0.2f}, c.scale, c.rotation, 0.0f}, portrait(), m);
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (int i : m.indices) {
            // These stop the test before fillArea(), which uses the indices to address vertices
            // without checking them.
            ASSERT_GE(i, 0);
            ASSERT_LT(static_cast<std::size_t>(i), m.vertices.size());
        }
        EXPECT_NEAR(fillArea(m), c.area, c.area * c.tolerance);
    }
}

TEST(Shapes, FringeFadesOutsideTheFilledSideOnly)
{
    // A ring's fringe lies outside its outer edge and inside its hole, never
    // across the band; the band is 80 px down to 60 px from the centre.
    Drawable ring = sprite(SpriteShape::Ring, {2.0f, 2.0f});
    ring.sprite.thickness = 0.25f;
    Mesh m;
    tessellate(DrawItem{&ring, {0.0f, 0.0f}, {1, 1}, 0, 0}, portrait(), m);
    int outside = 0;
    int inside = 0;
    for (const platform::Vertex& v : m.vertices) {
        // (225, 400) is the middle of the output, where the ring's centre at the origin lands.
        const double r = std::hypot(v.position.x - 225.0, v.position.y - 400.0);
        if (v.color.a == 0) {
            EXPECT_TRUE(r > 80.2 || r < 59.8) << r;
            (r > 80.0 ? outside : inside)++;
        } else {
            // Vertices with any colour may lie up to half a pixel off the band, while fully clear
            // ones must be more than 0.2 px beyond its edges.
            EXPECT_GE(r, 59.5);
            EXPECT_LE(r, 80.5);
        }
    }
    // Without these counts, a mesh with no fringe at all would pass the loop.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);

    // Upright rectangles stay crisp: no fringe at all.
    Drawable rect = sprite(SpriteShape::Rect, {1.0f, 1.0f});
    for (float rotation : {0.0f, 90.0f, -180.0f}) {
        // The mesh is reused, and the count below must be for this turn alone.
        m.clear();
        tessellate(DrawItem{&rect, {0.0f, 0.0f}, {1, 1}, rotation, 0}, portrait(), m);
        // Quarter and half turns keep the edges along the pixel grid, so the four corners are
        // enough; a fringe would add vertices.
        EXPECT_EQ(m.vertices.size(), 4u) << rotation;
    }
}

TEST(Shapes, GradientRunsFromTopColourToBottomColour)
{
    Drawable g = sprite(SpriteShape::Gradient, {2.0f, 2.0f});
    g.color = {1.0f, 0.0f, 0.0f, 1.0f};
    g.sprite.bottom = {0.0f, 0.0f, 1.0f, 0.5f};
    Mesh m;
    tessellate(DrawItem{&g, {0.0f, 0.0f}, {1, 1}, 0, 0}, portrait(), m);
    ASSERT_EQ(m.vertices.size(), 4u);
    for (const platform::Vertex& v : m.vertices) {
        const bool top = v.position.y < 400.0f; // screen y runs down
        EXPECT_EQ(v.color.r, top ? 255 : 0);
        EXPECT_EQ(v.color.b, top ? 0 : 255);
        // Half of 255 is 127.5, which rounds away from zero to 128.
        EXPECT_EQ(v.color.a, top ? 255 : 128);
    }
}

TEST(Shapes, NothingToDrawGivesNoTriangles)
{
    Drawable text;
    text.kind = Drawable::Kind::Text;
    Drawable zero = sprite(SpriteShape::Circle, {0.0f, 1.0f});
    Drawable clear = sprite(SpriteShape::Rect, {1.0f, 1.0f});
    clear.color.a = 0.0f;
    Drawable line = sprite(SpriteShape::Polygon, {1, 1});
    line.sprite.points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    Drawable ok = sprite(SpriteShape::Rect, {1.0f, 1.0f});
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        const Drawable* d;
        Vec2 position;
        Vec2 scale;
        float rotation;
    };
    // ok can be drawn by itself, so in its cases only the position, scale or rotation can be what
    // leaves the mesh empty.
    const Case cases[] = {
        {"text", &text, {0, 0}, {1, 1}, 0},
        {"zero size", &zero, {0, 0}, {1, 1}, 0},
        {"fully transparent", &clear, {0, 0}, {1, 1}, 0},
        {"zero scale", &ok, {0, 0}, {0, 1}, 0},
        {"nan position", &ok, {nan, 0}, {1, 1}, 0},
        {"infinite scale", &ok, {0, 0}, {INFINITY, 1}, 0},
        {"nan rotation", &ok, {0, 0}, {1, 1}, nan},
    };
    for (const Case& c : cases) {
        Mesh m;
        tessellate(DrawItem{c.d, c.position, c.scale, c.rotation, 0}, portrait(), m);
        EXPECT_TRUE(m.indices.empty()) << c.what;
    }
    // The collinear outline is kept out of the table because it may give triangles, as long as
    // they have no area.
    Mesh m;
    tessellate(DrawItem{&line, {0, 0}, {1, 1}, 0, 0}, portrait(), m);
    EXPECT_NEAR(fillArea(m), 0.0, 0.01); // collinear points: no area, and it ends
}

TEST(Shapes, TriangulationEndsOnOutlinesThatAreNotSimple)
{
    struct Case {
        const char* what;
        std::vector<Vec2> outline;
    };
    const Case cases[] = {
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"all one point", {{2, 2}, {2, 2}, {2, 2}}},
        {"star crossing itself", {{0, 1}, {0.6f, -0.8f}, {-0.95f, 0.3f}, {0.95f, 0.3f}, {-0.6f, -0.8f}}},
    };
    for (const Case& c : cases) {
        const std::vector<int> tris = platform::triangulate(c.outline);
        EXPECT_EQ(tris.size() % 3, 0u) << c.what;
        // A simple outline of n points needs n - 2 triangles. These outlines are not simple, so
        // the limit is looser, n triangles: at most 12 indices for the bow tie's four points.
        EXPECT_LE(tris.size(), 3 * c.outline.size()) << c.what;
    }
    EXPECT_TRUE(platform::triangulate({{0, 0}, {1, 1}}).empty());
}

TEST(Shapes, ProjectionTurnsUpsideDownAndStretchesToTheOutput)
{
    Projection p = portrait();
    // Two units left is 160 px from the centre, and three units up is 240 px, which gives (65,
    // 160).
    const platform::Point upright = p.toPixels({-2.0f, 3.0f});
    EXPECT_FLOAT_EQ(upright.x, 225.0f - 160.0f);
    EXPECT_FLOAT_EQ(upright.y, 400.0f - 240.0f);
    p.upsideDown = true;
    const platform::Point turned = p.toPixels({-2.0f, 3.0f});
    // Upside down is a half turn about the middle of the output, so (65, 160) becomes (385, 640).
    EXPECT_FLOAT_EQ(turned.x, 450.0f - upright.x);
    EXPECT_FLOAT_EQ(turned.y, 800.0f - upright.y);
    // A replay of a 450x800 session in a 900x800 window stretches sideways.
    p.upsideDown = false;
    p.output = {900.0f, 800.0f};
    // Only x doubles, from 65 to 130, because the output is twice as wide as the view's screen but
    // just as high.
    EXPECT_FLOAT_EQ(p.toPixels({-2.0f, 3.0f}).x, 2.0f * upright.x);
    EXPECT_FLOAT_EQ(p.pixelsPerUnit().x, 160.0f);
    EXPECT_FLOAT_EQ(p.pixelsPerUnit().y, 80.0f);
}

TEST(Shapes, RoundingMatchesTheLibrarysHalfAwayFromZero)
{
    // Colours and edges must land on the same pixels and bytes as std::lround put them.
    const float nearHalf = std::nextafter(0.5f, 0.0f);
    // 8388607.5 is the largest float that still has a half, 2147483520 the largest that fits a
    // 32-bit int, and -2147483648 the lowest such int itself.
    for (const float v : {0.0f, nearHalf, 0.5f, 1.5f, 2.5f, -0.5f, -2.5f, -nearHalf, 254.5f, 254.49998f, 8388607.5f,
                          -8388607.5f, 1e7f, 2147483520.0f, -2147483648.0f}) {
        EXPECT_EQ(platform::roundToInt(v), static_cast<int>(std::lround(v))) << v;
    }
    // What does not fit an int comes out as 0, never as undefined behaviour.
    for (const float v : {NAN, INFINITY, -INFINITY, 3e9f, -3e9f}) {
        EXPECT_EQ(platform::roundToInt(v), 0) << v;
    }
}

} // namespace
