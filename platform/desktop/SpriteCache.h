// Baked sprite textures for the software renderer. SDL's software rasterizer
// blends every edge triangle through a scratch surface of its own, so a
// round block or a slanted line costs a hundred microseconds or more each
// frame, while copying a ready texture of it costs a few. A sprite whose
// look in pixels (shape, size on screen, turn, colours) was the same in the
// last frame is drawn once into a texture and then copied wherever it
// moves; one that changes every frame (a fade, a zoom) is never baked, so
// it costs no texture churn. Textures unused for a while, or past the pixel
// budget, are freed. Where the painter draws on the CPU itself, a sprite is
// baked in main memory into a SpanImage, with no texture, and a label's bake
// is read back into one and its texture freed.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/desktop/SpanImage.h"

namespace desktop {

// Everything that decides a sprite's pixels except where it stands.
struct SpriteKey {
    std::array<std::uint32_t, 14> words{};

    bool operator==(const SpriteKey& other) const { return words == other.words; }
};

struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& key) const;
};

class SpriteCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr; // nullptr once the bake lives in `image`
        SpanImage image;
        int width = 0;
        int height = 0;
        SDL_FPoint anchor{}; // the sprite's centre, in texture pixels
        long long lastUsed = 0;
        bool opaque = false; // covers all of its texture
        long long held = 0;  // pixels it counts against the budget
    };

    // The largest single bake, and the pixels all bakes may hold together.
    static constexpr long long kMaxBakePixels = 1LL << 20;
    static constexpr long long kBudgetPixels = 1LL << 23;
    // Frames a texture stays without being drawn.
    static constexpr long long kKeepFrames = 90;

    explicit SpriteCache(SDL_Renderer* renderer);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // False when the renderer cannot draw into textures: nothing is baked.
    bool usable() const { return usable_; }

    // The baked texture, marked as used this frame; nullptr when there is none.
    const Entry* find(const SpriteKey& key);
    // Records a miss; true when the key also missed in the last frame, so the
    // sprite is steady enough to bake.
    bool steady(const SpriteKey& key);
    // A cleared, transparent texture for a new bake, or nullptr when it is too
    // large or the budget is spent (the caller then draws the sprite directly).
    // An `opaque` bake must cover all of its texture: it takes the window's
    // own pixel format and no blending, so copying it is a plain row copy.
    Entry* create(const SpriteKey& key, int width, int height, SDL_FPoint anchor, bool opaque = false);
    // The same without a texture, for a bake that the painter draws in main
    // memory itself (see keepOnCpu) and hands over with finishBake(entry,
    // pixels); nullptr also when the painter does not draw on the CPU.
    Entry* createOnCpu(const SpriteKey& key, int width, int height, SDL_FPoint anchor);
    // From now on a finished bake is read back in `format` (a 32-bit format
    // with its alpha in the top byte) and kept as a SpanImage, its texture
    // freed, for a painter that draws those on the CPU.
    void keepOnCpu(Uint32 format) { cpuFormat_ = format; }
    // Called while the bake's texture is still the render target, after the
    // bake is drawn. Without keepOnCpu(), or when the read fails, the texture stays.
    void finishBake(Entry& entry);
    // Keeps a bake made by createOnCpu(): straight-alpha ARGB pixels, the
    // entry's width to a row.
    void finishBake(Entry& entry, const std::vector<std::uint32_t>& pixels);
    // Forgets a bake that could not be drawn.
    void drop(const SpriteKey& key);

    // Frees what went unused too long and starts the next frame.
    void endFrame();

    int textureCount() const { return static_cast<int>(entries_.size()); }
    long long texturesMade() const { return made_; }
    long long pixels() const { return pixels_; }

private:
    void evict(std::unordered_map<SpriteKey, Entry, SpriteKeyHash>::iterator it);
    // Frees the least recently drawn bakes until `size` more pixels fit.
    bool makeRoom(long long size);
    Entry& store(const SpriteKey& key, int width, int height, SDL_FPoint anchor, bool opaque, SDL_Texture* texture);

    SDL_Renderer* renderer_;
    bool usable_ = false;
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
    Uint32 cpuFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    std::unordered_map<SpriteKey, Entry, SpriteKeyHash> entries_;
    std::unordered_set<SpriteKey, SpriteKeyHash> missedLast_;
    std::unordered_set<SpriteKey, SpriteKeyHash> missedNow_;
    long long frame_ = 0;
    long long made_ = 0;
    long long pixels_ = 0;
};

} // namespace desktop
