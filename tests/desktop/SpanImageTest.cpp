#include <cstdint>
#include <random>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/desktop/SpanImage.h"

namespace {

using desktop::SpanImage;
using platform::PixelRect;

constexpr int kW = 64;
constexpr int kH = 32;

// Random pixels with every alpha from 0 to 255 somewhere, 0 and 255 often.
std::vector<std::uint32_t> noise(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(kW * kH);
    for (std::size_t i = 0; i < px.size(); ++i) {
        std::uint32_t a = i < 256 ? static_cast<std::uint32_t>(i) : rng() & 0xffu;
        if (i >= 256 && i % 5 == 0) {
            a = (i % 10 == 0) ? 0u : 255u;
        }
        px[i] = (a << 24) | (rng() & 0x00ffffffu);
    }
    return px;
}

SDL_Surface* surfaceOf(std::vector<std::uint32_t>& px, Uint32 format)
{
    return SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 32, kW * 4, format);
}

// Channels SDL keeps for the format: a window's XRGB surface ignores the top byte.
std::uint32_t kept(std::uint32_t p, Uint32 format)
{
    return SDL_ISPIXELFORMAT_ALPHA(format) ? p : p & 0x00ffffffu;
}

// The two front ends of one picture must not depend on which sprites were
// baked: a copy done here has to give exactly what SDL's own software
// renderer gives for the same blend, on the formats windows use.
TEST(SpanImage, CopiesAndFillsBlendExactlyAsSdlDoes)
{
    for (Uint32 format : {Uint32{SDL_PIXELFORMAT_RGB888}, Uint32{SDL_PIXELFORMAT_ARGB8888}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        std::vector<std::uint32_t> src = noise(1);
        const std::vector<std::uint32_t> under = noise(2);

        // A copy of a straight-alpha texture, as SDL blits a bake.
        std::vector<std::uint32_t> bySdl = under;
        SDL_Surface* s = surfaceOf(src, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* d = surfaceOf(bySdl, format);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(d, nullptr);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
        std::vector<std::uint32_t> byUs = under;
        SpanImage::fromStraight(src.data(), kW, kH, kW, false).draw(byUs.data(), kW, 0, 0, {0, 0, kW, kH});
        int differing = 0;
        for (std::size_t i = 0; i < byUs.size(); ++i) {
            differing += kept(byUs[i], format) != kept(bySdl[i], format) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "copied pixels";

        // A see-through fill, as the software renderer fills a rectangle.
        for (Uint8 a : {Uint8{1}, Uint8{77}, Uint8{128}, Uint8{200}, Uint8{254}}) {
            bySdl = under;
            SDL_Surface* target = surfaceOf(bySdl, format);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
            ASSERT_NE(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, 250, 99, 3, a);
            const SDL_Rect box{3, 2, 50, 20};
            SDL_RenderFillRect(r, &box);
            SDL_RenderPresent(r);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(target);
            byUs = under;
            desktop::blendFill(byUs.data(), kW, {3, 2, 53, 22}, (std::uint32_t{a} << 24) | 0x00fa6303u);
            differing = 0;
            for (std::size_t i = 0; i < byUs.size(); ++i) {
                differing += kept(byUs[i], format) != kept(bySdl[i], format) ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << "filled pixels at alpha " << int{a};
        }
        SDL_FreeSurface(d);
        SDL_FreeSurface(s);
    }
}

TEST(SpanImage, KeepsOnlyCoveredRunsAndDrawsOnlyInsideTheClip)
{
    // A thin diagonal line in an otherwise empty box, and an empty row.
    std::vector<std::uint32_t> px(kW * kH, 0);
    for (int y = 0; y < kH - 1; ++y) {
        for (int x = 2 * y; x < 2 * y + 3; ++x) {
            px[static_cast<std::size_t>(y * kW + x)] = 0xff102030u;
        }
    }
    const SpanImage line = SpanImage::fromStraight(px.data(), kW, kH, kW, false);
    EXPECT_EQ(line.size(), 3 * (kH - 1)) << "only the line's own pixels are kept";

    const std::uint32_t paper = 0xffeeeeeeu;
    std::vector<std::uint32_t> out(kW * kH, paper);
    const PixelRect clip{10, 4, 30, 12};
    line.draw(out.data(), kW, 0, 0, clip); // the image's box is the target's
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inClip = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
            const bool onLine = x >= 2 * y && x < 2 * y + 3 && y < kH - 1;
            const std::uint32_t want = inClip && onLine ? 0xff102030u : paper;
            ASSERT_EQ(out[static_cast<std::size_t>(y * kW + x)], want) << x << "," << y;
        }
    }

    // Placed partly off the target: nothing is written outside it.
    std::vector<std::uint32_t> small(16 * 8, paper);
    line.draw(small.data(), 16, -20, -6, {0, 0, 16, 8});
    line.draw(small.data(), 16, 10, 5, {0, 0, 16, 8});
    EXPECT_EQ(small[0], paper);

    // An opaque image (a backdrop) is copied as it is, top byte and all.
    std::vector<std::uint32_t> solid(kW * kH, 0x00abcdefu);
    std::vector<std::uint32_t> target(kW * kH, paper);
    SpanImage::fromStraight(solid.data(), kW, kH, kW, true).draw(target.data(), kW, 0, 0, {0, 0, kW, kH});
    EXPECT_EQ(target[5], 0x00abcdefu);
}

} // namespace
