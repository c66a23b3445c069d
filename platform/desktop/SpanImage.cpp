#include "platform/desktop/SpanImage.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace desktop {

namespace {

// The blend is SDL's own software blend of a straight-alpha pixel, so a
// sprite copied from here looks exactly like the same sprite drawn by SDL
// (directly, or copied by SDL from its bake) and the picture does not depend
// on which frames baked what: per channel (s * a >> 8) + (d * (255 - a) >>
// 8), the alpha channel (255 * a >> 8) + (d * (255 - a) >> 8), a copy where
// a is 255 and nothing where it is 0. The source half is worked out once,
// when the image is made: the colour channels hold s * a >> 8 and the top
// byte keeps a itself.
inline std::uint32_t preblend(std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    if (a == 0 || a == 255) {
        return a == 0 ? 0 : p;
    }
    const std::uint32_t rb = ((p & 0x00ff00ffu) * a >> 8) & 0x00ff00ffu;
    const std::uint32_t g = ((p >> 8) & 0xffu) * a >> 8;
    return (a << 24) | rb | (g << 8);
}

// x * k / 255 rounded down, for two 8-bit channels at once in the low
// bytes of each 16-bit half: exact for every product of two bytes.
inline std::uint32_t mulPair(std::uint32_t pair, std::uint32_t k)
{
    const std::uint32_t t = pair * k;
    return ((t + 0x00010001u + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

} // namespace

void blendFill(std::uint32_t* target, int pitch, const platform::PixelRect& rect, std::uint32_t argb,
               const std::uint32_t* from, int fromPitch)
{
    const std::uint32_t a = argb >> 24;
    const std::uint32_t keep = 255u - a;
    // The colour's own share, worked out once; the alpha channel adds a itself.
    const std::uint32_t rb = mulPair(argb & 0x00ff00ffu, a);
    const std::uint32_t ga = mulPair((argb >> 8) & 0x000000ffu, a) | (a << 16);
#if defined(__SSE2__)
    // Four pixels at a time, a channel to each 16-bit lane.
    const auto lane = [](std::uint32_t pair, int at) { return static_cast<short>((pair >> at) & 0xffu); };
    const __m128i add = _mm_setr_epi16(lane(rb, 0), lane(ga, 0), lane(rb, 16), lane(ga, 16), lane(rb, 0), lane(ga, 0),
                                       lane(rb, 16), lane(ga, 16));
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    const auto div255 = [one](__m128i t) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
#endif
    const int n = rect.x1 - rect.x0;
    for (int y = rect.y0; y < rect.y1; ++y) {
        std::uint32_t* d = target + static_cast<std::ptrdiff_t>(y) * pitch + rect.x0;
        const std::uint32_t* s = from != nullptr ? from + static_cast<std::ptrdiff_t>(y - rect.y0) * fromPitch : d;
        if (y + kRowsAhead < rect.y1) {
            prefetchRun(d + static_cast<std::ptrdiff_t>(kRowsAhead) * pitch, n);
        }
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= n; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), k)), add);
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), k)), add);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < n; ++x) {
            const std::uint32_t under = s[x];
            d[x] = (mulPair(under & 0x00ff00ffu, keep) + rb) | ((mulPair((under >> 8) & 0x00ff00ffu, keep) + ga) << 8);
        }
    }
}

void blendStraightRow(std::uint32_t* d, std::uint32_t* s, int n)
{
    for (int i = 0; i < n; ++i) {
        s[i] = preblend(s[i]);
    }
    blendRow(d, s, n);
}

void fillSolid(std::uint32_t* target, int pitch, const platform::PixelRect& rect, std::uint32_t pixel)
{
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
#endif
    const int n = rect.x1 - rect.x0;
    for (int y = rect.y0; y < rect.y1; ++y) {
        std::uint32_t* d = target + static_cast<std::ptrdiff_t>(y) * pitch + rect.x0;
        if (y + kRowsAhead < rect.y1) {
            prefetchRun(d + static_cast<std::ptrdiff_t>(kRowsAhead) * pitch, n);
        }
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= n; x += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
        }
#endif
        for (; x < n; ++x) {
            d[x] = pixel;
        }
    }
}

void blendRow(std::uint32_t* d, const std::uint32_t* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: each pixel's share left uncovered goes to its
    // four 16-bit lanes; a pixel with nothing of its own keeps what is there.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i alphaOne = _mm_set1_epi32(0x01000000);
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i a = _mm_srli_epi32(src, 24);
        // Four pixels all clear or all solid, as most of a glyph's or a
        // solid bake's are: nothing to blend.
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(a, full));
        if (solid == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
            continue;
        }
        const __m128i keep = _mm_sub_epi32(full, a);
        const __m128i keep2 = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        const __m128i lo =
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(keep2, keep2)), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(keep2, keep2)), 8);
        const __m128i none = _mm_cmpeq_epi32(a, zero);
        const __m128i whole = _mm_cmpeq_epi32(a, full);
        // 255 * a >> 8 is a - 1 on the alpha channel of a partly covered pixel.
        const __m128i less = _mm_andnot_si128(_mm_or_si128(none, whole), alphaOne);
        const __m128i out = _mm_sub_epi32(_mm_add_epi8(src, _mm_packus_epi16(lo, hi)), less);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(none, dst), _mm_andnot_si128(none, out)));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t src = s[i];
        const std::uint32_t a = src >> 24;
        if (a == 0) {
            continue;
        }
        if (a == 255) {
            d[i] = src;
            continue;
        }
        const std::uint32_t keep = 255u - a;
        const std::uint32_t dst = d[i];
        const std::uint32_t rb = ((dst & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu;
        const std::uint32_t g = ((dst >> 8) & 0xffu) * keep >> 8;
        const std::uint32_t top = (a - 1u) + ((dst >> 24) * keep >> 8); // 255 * a >> 8 is a - 1
        d[i] = (src & 0x00ffffffu) + rb + (g << 8) + (top << 24);
    }
}

SpanImage SpanImage::read(int width, int height, bool opaque, const RowReader& readRows)
{
    SpanImage image;
    if (width <= 0 || height <= 0) {
        return image;
    }
    // Two passes over the rows, a band at a time, so a bake as large as the
    // window never needs a second copy of its whole box: one to find each
    // row's covered run, one to keep those pixels.
    const int band = std::clamp(kBandPixels / width, 1, height);
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(band));
    std::vector<Row> rows(static_cast<std::size_t>(height));
    std::size_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            image.pixels_.reserve(total);
        }
        for (int y0 = 0; y0 < height; y0 += band) {
            const int n = std::min(band, height - y0);
            if (!readRows(y0, n, buffer.data())) {
                return SpanImage{};
            }
            for (int k = 0; k < n; ++k) {
                const std::uint32_t* row =
                    buffer.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(width);
                Row& r = rows[static_cast<std::size_t>(y0 + k)];
                if (pass == 0) {
                    int x0 = 0;
                    int x1 = width;
                    if (!opaque) {
                        while (x0 < width && (row[x0] >> 24) == 0) {
                            ++x0;
                        }
                        while (x1 > x0 && (row[x1 - 1] >> 24) == 0) {
                            --x1;
                        }
                    }
                    r = Row{x0, x1, total};
                    total += static_cast<std::size_t>(x1 - x0);
                    continue;
                }
                for (int x = r.x0; x < r.x1; ++x) {
                    image.pixels_.push_back(opaque ? row[x] : preblend(row[x]));
                }
            }
        }
    }
    image.width_ = width;
    image.height_ = height;
    image.opaque_ = opaque;
    image.rows_ = std::move(rows);
    return image;
}

SpanImage SpanImage::fromStraight(const std::uint32_t* pixels, int width, int height, int pitch, bool opaque)
{
    if (pixels == nullptr || pitch < width) {
        return SpanImage{};
    }
    return read(width, height, opaque, [&](int y0, int rows, std::uint32_t* out) {
        for (int k = 0; k < rows; ++k) {
            std::memcpy(out + static_cast<std::size_t>(k) * static_cast<std::size_t>(width),
                        pixels + static_cast<std::size_t>(y0 + k) * static_cast<std::size_t>(pitch),
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        }
        return true;
    });
}

void SpanImage::draw(std::uint32_t* target, int pitch, int x, int y, const platform::PixelRect& clip) const
{
    if (target == nullptr) {
        return;
    }
    const int top = std::max(clip.y0, y);
    const int bottom = std::min(clip.y1, y + height_);
    for (int ty = top; ty < bottom; ++ty) {
        const Row& r = rows_[static_cast<std::size_t>(ty - y)];
        const int x0 = std::max(clip.x0, x + r.x0);
        const int x1 = std::min(clip.x1, x + r.x1);
        if (x0 >= x1) {
            continue;
        }
        std::uint32_t* d = target + static_cast<std::ptrdiff_t>(ty) * pitch + x0;
        const std::uint32_t* s = pixels_.data() + r.offset + static_cast<std::size_t>(x0 - x - r.x0);
        if (opaque_) {
            std::memcpy(d, s, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
        } else {
            blendRow(d, s, x1 - x0);
        }
    }
}

} // namespace desktop
