/*
 * Keeps finished drawings under a key of words, so a sprite that looks the same can be copied
 * instead of drawn again. After a miss in find() and a yes from steady(), create() or
 * createOnCpu() adds an entry, and the matching finishBake() may turn the drawing into a
 * SpanImage. The frame counter is the clock: it stamps each use, and makeRoom() and endFrame()
 * judge age by it. pixels_ stays the sum of held over the entries, so code that changes one must
 * change the other.
 */
#include "platform/desktop/SpriteCache.h"

#include <algorithm>
#include <utility>

namespace desktop {

std::size_t SpriteKeyHash::operator()(const SpriteKey& key) const
{
    // FNV-1a over the words.
    std::uint64_t h = 14695981039346656037ULL;
    // The xor comes before the multiply, so the order of the words counts too. The product wraps
    // at 64 bits, which unsigned arithmetic defines.
    for (std::uint32_t w : key.words) {
        h ^= w;
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer)
{
    usable_ = renderer_ != nullptr && SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    // SDL copies a surface row by row only into its own format.
    SDL_Window* window = renderer_ != nullptr ? SDL_RenderGetWindow(renderer_) : nullptr;
    const Uint32 format = window != nullptr ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (format != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format) &&
        !SDL_ISPIXELFORMAT_INDEXED(format)) {
        opaqueFormat_ = format;
    }
}

SpriteCache::~SpriteCache()
{
    // The renderer must still exist here, because destroying an SDL renderer frees its textures as
    // well.
    for (auto& [key, entry] : entries_) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
    }
}

const SpriteCache::Entry* SpriteCache::find(const SpriteKey& key)
{
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        return nullptr;
    }
    // The stamp also shields the entry from makeRoom() for the rest of this frame, so baking
    // another sprite cannot free it.
    it->second.lastUsed = frame_;
    return &it->second;
}

bool SpriteCache::steady(const SpriteKey& key)
{
    // Recorded even when the answer is no, since the next frame's answer depends on it: a key
    // missed in frame 7 gets false, and missed again in frame 8 gets true.
    missedNow_.insert(key);
    return usable_ && missedLast_.count(key) > 0;
}

bool SpriteCache::makeRoom(long long size)
{
    if (!usable_ || size > kMaxBakePixels) {
        return false;
    }
    // Make room from the least recently drawn, never from this frame's.
    while (pixels_ + size > kBudgetPixels) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUsed < frame_ &&
                (oldest == entries_.end() || it->second.lastUsed < oldest->second.lastUsed)) {
                oldest = it;
            }
        }
        // Everything left was used in this frame, or nothing is left, so the loop cannot go on.
        if (oldest == entries_.end()) {
            return false;
        }
        evict(oldest);
    }
    return true;
}

SpriteCache::Entry& SpriteCache::store(const SpriteKey& key, int width, int height, SDL_FPoint anchor, bool opaque,
                                       SDL_Texture* texture)
{
    const long long size = static_cast<long long>(width) * height;
    Entry& entry = entries_[key];
    // A new entry holds 0, so this matters only when the key is baked again: the old charge and
    // texture go before the fields are reset.
    pixels_ -= entry.held;
    if (entry.texture != nullptr) {
        SDL_DestroyTexture(entry.texture);
    }
    entry = Entry{};
    entry.texture = texture;
    entry.width = width;
    entry.height = height;
    entry.anchor = anchor;
    entry.lastUsed = frame_;
    entry.opaque = opaque;
    entry.held = size;
    pixels_ += size;
    ++made_;
    return entry;
}

SpriteCache::Entry* SpriteCache::create(const SpriteKey& key, int width, int height, SDL_FPoint anchor, bool opaque)
{
    // The product is widened first, as 70000 x 70000 would overflow an int. makeRoom() is tested
    // last, so a bad size evicts nothing.
    if (width <= 0 || height <= 0 || !makeRoom(static_cast<long long>(width) * height)) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, opaque ? opaqueFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888},
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return &store(key, width, height, anchor, opaque, texture);
}

SpriteCache::Entry* SpriteCache::createOnCpu(const SpriteKey& key, int width, int height, SDL_FPoint anchor)
{
    if (cpuFormat_ == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0 ||
        !makeRoom(static_cast<long long>(width) * height)) {
        return nullptr;
    }
    return &store(key, width, height, anchor, false, nullptr);
}

void SpriteCache::finishBake(Entry& entry, const std::vector<std::uint32_t>& pixels)
{
    if (entry.texture != nullptr || pixels.size() != static_cast<std::size_t>(entry.width) * entry.height) {
        return;
    }
    entry.image = SpanImage::fromStraight(pixels.data(), entry.width, entry.height, entry.width, entry.opaque);
    // store() charged the whole box; now only the kept pixels count. A 100 x 100 box with 600 of
    // them goes from 10000 to 600.
    pixels_ += entry.image.size() - entry.held;
    entry.held = entry.image.size();
}

void SpriteCache::finishBake(Entry& entry)
{
    if (cpuFormat_ == SDL_PIXELFORMAT_UNKNOWN || entry.texture == nullptr) {
        return;
    }
    SpanImage image =
        SpanImage::read(entry.width, entry.height, entry.opaque, [&](int y0, int rows, std::uint32_t* out) {
            const SDL_Rect band{0, y0, entry.width, rows};
            // This reads from the current render target, not from a texture named here, hence the
            // rule about when to call. The pitch is in bytes, four to a pixel.
            return SDL_RenderReadPixels(renderer_, &band, cpuFormat_, out, entry.width * 4) == 0;
        });
    if (image.empty()) {
        return; // copied by SDL from its texture instead
    }
    entry.image = std::move(image);
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    pixels_ += entry.image.size() - entry.held;
    entry.held = entry.image.size();
}

void SpriteCache::drop(const SpriteKey& key)
{
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        evict(it);
    }
}

void SpriteCache::endFrame()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Tested before frame_ advances: a sprite last used in frame 10 goes at the end of frame
        // 100.
        if (frame_ - it->second.lastUsed >= kKeepFrames) {
            auto next = std::next(it);
            evict(it);
            it = next;
        } else {
            ++it;
        }
    }
    missedLast_.swap(missedNow_);
    missedNow_.clear();
    ++frame_;
}

void SpriteCache::evict(std::unordered_map<SpriteKey, Entry, SpriteKeyHash>::iterator it)
{
    // Gives back held rather than width times height, because finishBake() may have changed the
    // charge.
    pixels_ -= it->second.held;
    if (it->second.texture != nullptr) {
        SDL_DestroyTexture(it->second.texture);
    }
    entries_.erase(it);
}

} // namespace desktop
