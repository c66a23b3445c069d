#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/desktop/TriangleRaster.h"

namespace {

using desktop::TriangleRaster;
using platform::PixelRect;

constexpr int kW = 64;
constexpr int kH = 48;

SDL_Vertex corner(float x, float y, SDL_Color c = {255, 255, 255, 255})
{
    return SDL_Vertex{{x, y}, c, {0.0f, 0.0f}};
}

// How many of the triangles cover each pixel, each filled alone.
std::vector<int> coverCounts(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices, PixelRect clip)
{
    std::vector<int> count(kW * kH, 0);
    TriangleRaster raster;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::vector<std::uint32_t> px(kW * kH, 0);
        raster.fill(px.data(), kW, clip, 0, 0, v, indices.data() + i, 3, TriangleRaster::Mode::Replace);
        for (std::size_t k = 0; k < px.size(); ++k) {
            count[k] += px[k] != 0 ? 1 : 0;
        }
    }
    return count;
}

TEST(TriangleRaster, TrianglesSharingAnEdgeCoverEachPixelOnceWithNoGap)
{
    // A fringe is many triangles side by side: a pixel covered twice would be
    // blended twice, one covered by neither would show a seam. Quads on a
    // whole, half and quarter pixel grid put pixel centres right on the edges.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> at(0, 4 * 40);
    for (int round = 0; round < 200; ++round) {
        const float step = round % 3 == 0 ? 1.0f : (round % 3 == 1 ? 0.5f : 0.25f);
        const auto p = [&] { return static_cast<float>(at(rng) % 160) * step * 0.25f + 4.0f; };
        // A convex quad: a rectangle with its corners nudged inwards.
        const float x0 = p() * 0.5f;
        const float y0 = p() * 0.4f;
        const float x1 = x0 + 8.0f + p() * 0.4f;
        const float y1 = y0 + 8.0f + p() * 0.3f;
        const std::vector<SDL_Vertex> v = {corner(x0, y0), corner(x1 - step, y0), corner(x1, y1),
                                           corner(x0 + step, y1)};
        // Both windings of the same two triangles.
        for (const std::vector<int>& idx : {std::vector<int>{0, 1, 2, 0, 2, 3}, std::vector<int>{0, 2, 1, 3, 2, 0}}) {
            const std::vector<int> count = coverCounts(v, idx, {0, 0, kW, kH});
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const int c = count[static_cast<std::size_t>(y * kW + x)];
                    ASSERT_LE(c, 1) << "round " << round << " at " << x << "," << y;
                    // Strictly inside the quad's bounding rows and columns, away from its sides.
                    const float cx = static_cast<float>(x) + 0.5f;
                    const float cy = static_cast<float>(y) + 0.5f;
                    if (cx > x0 + step + 1.0f && cx < x1 - step - 1.0f && cy > y0 + 1.0f && cy < y1 - 1.0f) {
                        ASSERT_EQ(c, 1) << "gap in round " << round << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(TriangleRaster, CoversThePixelsWhoseCentresLieInside)
{
    // Random triangles of every shape and winding, against a plain test of
    // each pixel centre (those within a hair of an edge are left out).
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(-8.0f, 72.0f);
    TriangleRaster raster;
    const std::vector<int> idx{0, 1, 2};
    for (int round = 0; round < 300; ++round) {
        const std::vector<SDL_Vertex> v = {corner(at(rng), at(rng)), corner(at(rng), at(rng)),
                                           corner(at(rng), at(rng))};
        std::vector<std::uint32_t> px(kW * kH, 0);
        raster.fill(px.data(), kW, {0, 0, kW, kH}, 0, 0, v, idx.data(), idx.size(), TriangleRaster::Mode::Replace);
        const auto side = [&](int a, int b, double x, double y) {
            const double ax = v[a].position.x;
            const double ay = v[a].position.y;
            const double dx = v[b].position.x - ax;
            const double dy = v[b].position.y - ay;
            return (dx * (y - ay) - dy * (x - ax)) / std::max(1e-9, std::hypot(dx, dy));
        };
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                const double s[3] = {side(0, 1, cx, cy), side(1, 2, cx, cy), side(2, 0, cx, cy)};
                if (std::fabs(s[0]) < 0.1 || std::fabs(s[1]) < 0.1 || std::fabs(s[2]) < 0.1) {
                    continue;
                }
                const bool inside = (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
                ASSERT_EQ(px[static_cast<std::size_t>(y * kW + x)] != 0, inside)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST(TriangleRaster, ColoursRunBetweenTheCornersAndStayInsideTheClip)
{
    const std::vector<SDL_Vertex> v = {corner(0.0f, 0.0f, {255, 0, 0, 255}), corner(60.0f, 0.0f, {0, 255, 0, 255}),
                                       corner(0.0f, 40.0f, {0, 0, 255, 255})};
    std::vector<std::uint32_t> px(kW * kH, 0);
    TriangleRaster raster;
    const std::vector<int> idx{0, 1, 2};
    raster.fill(px.data(), kW, {0, 0, kW, kH}, 0, 0, v, idx.data(), idx.size(), TriangleRaster::Mode::Replace);
    const auto channel = [&](int x, int y, int shift) {
        return static_cast<int>((px[static_cast<std::size_t>(y * kW + x)] >> shift) & 0xffu);
    };
    EXPECT_GT(channel(0, 0, 16), 240); // next to the red corner
    EXPECT_GT(channel(58, 0, 8), 230); // next to the green one
    EXPECT_GT(channel(0, 38, 0), 230); // next to the blue one
    // A third of the way along each: a third of each colour.
    EXPECT_NEAR(channel(20, 13, 16), 85, 8);
    EXPECT_NEAR(channel(20, 13, 8), 85, 8);
    EXPECT_NEAR(channel(20, 13, 0), 85, 8);

    // Only inside the clip; far, non-finite and flat triangles draw nothing and end.
    std::vector<std::uint32_t> clipped(kW * kH, 0);
    raster.fill(clipped.data(), kW, {10, 5, 20, 15}, 0, 0, v, idx.data(), idx.size(), TriangleRaster::Mode::Replace);
    const std::vector<SDL_Vertex> junk = {corner(NAN, 1.0f),  corner(3e9f, 0.0f), corner(-3e9f, 40.0f),
                                          corner(5.0f, 5.0f), corner(9.0f, 9.0f), corner(13.0f, 13.0f)};
    const std::vector<int> junkIdx{0, 1, 2, 1, 2, 3, 3, 4, 5, 0, 3, 4, 7, 0, 1};
    raster.fill(clipped.data(), kW, {0, 0, kW, kH}, 0, 0, junk, junkIdx.data(), junkIdx.size(),
                TriangleRaster::Mode::Replace);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
            EXPECT_EQ(clipped[static_cast<std::size_t>(y * kW + x)] != 0, inside && x + y * 1.5 < 58) << x << "," << y;
        }
    }
}

} // namespace
