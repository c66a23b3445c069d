#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/desktop/SpriteCache.h"

namespace {

using desktop::SpriteCache;
using desktop::SpriteKey;

SpriteKey keyOf(std::uint32_t n)
{
    SpriteKey k;
    k.words[0] = n;
    return k;
}

// A software renderer on a small surface: target textures without a window.
class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override
    {
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr)
            SDL_FreeSurface(surface_);
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SpriteCacheTest, AKeyIsSteadyOnlyWhenItAlsoMissedTheFrameBefore)
{
    SpriteCache cache(renderer_);
    ASSERT_TRUE(cache.usable());
    EXPECT_FALSE(cache.steady(keyOf(1)));
    EXPECT_FALSE(cache.steady(keyOf(1))); // twice in one frame is not steady
    cache.endFrame();
    EXPECT_TRUE(cache.steady(keyOf(1)));
    EXPECT_FALSE(cache.steady(keyOf(2)));
    cache.endFrame();
    cache.endFrame(); // a frame without it
    EXPECT_FALSE(cache.steady(keyOf(1)));
}

TEST_F(SpriteCacheTest, BakesStayWithinTheirSizeAndThePixelBudget)
{
    SpriteCache cache(renderer_);
    const int side = 1024; // kMaxBakePixels
    EXPECT_EQ(cache.create(keyOf(0), side + 1, side, {}), nullptr) << "larger than one bake may be";
    EXPECT_EQ(cache.create(keyOf(0), 0, side, {}), nullptr);
    const long long fit = SpriteCache::kBudgetPixels / (static_cast<long long>(side) * side);
    for (long long i = 0; i < fit; ++i) {
        ASSERT_NE(cache.create(keyOf(static_cast<std::uint32_t>(i)), side, side, {}), nullptr) << i;
    }
    // All of them are this frame's: none can make room.
    EXPECT_EQ(cache.create(keyOf(100), side, side, {}), nullptr);
    cache.endFrame();
    // In the next frame all but the first are drawn again; the new bake takes the first's room.
    for (long long i = 1; i < fit; ++i) {
        EXPECT_NE(cache.find(keyOf(static_cast<std::uint32_t>(i))), nullptr);
    }
    EXPECT_NE(cache.create(keyOf(100), side, side, {}), nullptr);
    EXPECT_EQ(cache.find(keyOf(0)), nullptr);
    EXPECT_LE(cache.pixels(), SpriteCache::kBudgetPixels);
    EXPECT_EQ(cache.textureCount(), fit);
    // A bake made again under the same key replaces the old one (given room
    // for both while it is made).
    cache.endFrame();
    cache.drop(keyOf(1));
    ASSERT_NE(cache.create(keyOf(100), 8, 8, {}), nullptr);
    EXPECT_EQ(cache.textureCount(), fit - 1);
    EXPECT_EQ(cache.pixels(), (fit - 2) * side * side + 64);
    cache.drop(keyOf(100));
    EXPECT_EQ(cache.find(keyOf(100)), nullptr);
    EXPECT_EQ(cache.pixels(), (fit - 2) * side * side);
}

} // namespace
