// A baked sprite kept in main memory and drawn on the CPU: 32-bit pixels
// (ARGB8888, the order of a window's own surface), stored only from the first
// to the last covered pixel of each row. SDL's software blitter reads every
// pixel of a texture's box, so a slanted streak, whose box is mostly empty,
// cost many times its own pixels to copy; here it costs only those, to keep
// and to draw. An opaque image is drawn as plain row copies. The blends are
// SDL's own, to the bit, so a sprite looks the same baked or not.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/common/DirtyRegion.h"

namespace desktop {

class SpanImage {
public:
    SpanImage() = default;
    // Reads `rows` rows from row `y0` on into `out` (width pixels each) and
    // says whether it could.
    using RowReader = std::function<bool(int y0, int rows, std::uint32_t* out)>;
    // From straight-alpha pixels with the alpha in each word's top byte
    // (ARGB8888), read a band of rows at a time. An `opaque`
    // image keeps every pixel as it is and is copied without blending. An
    // empty image when a read fails.
    static SpanImage read(int width, int height, bool opaque, const RowReader& readRows);
    // The same from pixels in memory, `pitch` in pixels.
    static SpanImage fromStraight(const std::uint32_t* pixels, int width, int height, int pitch, bool opaque);

    // Draws the image with its top-left corner at (x, y) of `target` (pitch
    // in pixels, the same channel order), inside `clip`, blended as SDL's
    // software renderer blends a copy.
    void draw(std::uint32_t* target, int pitch, int x, int y, const platform::PixelRect& clip) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels held, for the cache's budget.
    long long size() const { return static_cast<long long>(pixels_.size()); }
    bool empty() const { return width_ == 0; }

private:
    static constexpr int kBandPixels = 1 << 15; // read at a time
    struct Row {
        int x0 = 0; // covered pixels [x0, x1), from pixels_[offset]
        int x1 = 0;
        std::size_t offset = 0;
    };
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> pixels_;
};

// Blends colour `argb` (straight alpha in the top byte, the target's
// channel order) over `rect` of `target` as SDL's software renderer blends a
// filled rectangle: per channel c * a / 255 + d * (255 - a) / 255, each
// rounded down. `rect` must lie inside the target. With `from`, the
// colour goes over those pixels instead (`from` holds rect's top-left pixel,
// its rows `fromPitch` apart), and the result is stored in the target.
void blendFill(std::uint32_t* target, int pitch, const platform::PixelRect& rect, std::uint32_t argb,
               const std::uint32_t* from = nullptr, int fromPitch = 0);

// Fills `rect` of `target` with `pixel`, asking for the rows ahead of
// the one being written.
void fillSolid(std::uint32_t* target, int pitch, const platform::PixelRect& rect, std::uint32_t pixel);

// Asks the cache for the lines of n pixels from `p` that are about to be
// written. Rows lie a pitch apart, where the hardware does not look ahead by
// itself, and between frames the window's pixels have mostly left the cache.
constexpr int kRowsAhead = 4;
inline void prefetchRun(const std::uint32_t* p, int n)
{
    for (int i = 0; i < n; i += 16) {
        __builtin_prefetch(p + i, 1, 3);
    }
    if (n > 0) {
        __builtin_prefetch(p + n - 1, 1, 3);
    }
}

// Blends n straight-alpha pixels `s` over `d` as draw() blends an image's
// row; `s` is worked on in place.
void blendStraightRow(std::uint32_t* d, std::uint32_t* s, int n);

// Blends n pixels `s` of an image (their source half worked out already)
// over `d`.
void blendRow(std::uint32_t* d, const std::uint32_t* s, int n);

} // namespace desktop
