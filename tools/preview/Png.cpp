#include "tools/preview/Png.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace preview {

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xffffffffu)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i) {
        crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    }
    return crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> s));
    }
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body)
{
    put32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed.data(), typed.size()) ^ 0xffffffffu);
}

// Deflate bits go out least significant first; Huffman codes most significant first.
class Bits {
public:
    explicit Bits(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            acc_ |= ((value >> i) & 1u) << used_;
            if (++used_ == 8) {
                out_.push_back(static_cast<std::uint8_t>(acc_));
                acc_ = 0;
                used_ = 0;
            }
        }
    }
    void code(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            put((value >> i) & 1u, 1);
        }
    }
    void flush()
    {
        if (used_ > 0) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            used_ = 0;
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

// A literal or length symbol in the fixed Huffman code.
void symbol(Bits& bits, int s)
{
    if (s < 144) {
        bits.code(static_cast<std::uint32_t>(0x30 + s), 8);
    } else if (s < 256) {
        bits.code(static_cast<std::uint32_t>(0x190 + s - 144), 9);
    } else if (s < 280) {
        bits.code(static_cast<std::uint32_t>(s - 256), 7);
    } else {
        bits.code(static_cast<std::uint32_t>(0xc0 + s - 280), 8);
    }
}

// A run of `length` (3 to 258) copies of the byte before: a match at distance 1.
void run(Bits& bits, int length)
{
    static constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (base[i] > length) {
        --i;
    }
    symbol(bits, 257 + i);
    bits.put(static_cast<std::uint32_t>(length - base[i]), extra[i]);
    bits.code(0, 5); // distance code 0: distance 1
}

// A zlib stream of one fixed-Huffman deflate block; repeats are sent as
// runs, which is all a picture of flat colours needs.
std::vector<std::uint8_t> zlibRuns(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> z = {0x78, 0x01};
    Bits bits(z);
    bits.put(1, 1); // the last block
    bits.put(1, 2); // fixed Huffman codes
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t n = 0;
        if (i > 0) {
            while (n < 258 && i + n < raw.size() && raw[i + n] == raw[i - 1]) {
                ++n;
            }
        }
        if (n >= 3) {
            run(bits, static_cast<int>(n));
            i += n;
        } else {
            symbol(bits, raw[i]);
            ++i;
        }
    }
    symbol(bits, 256);
    bits.flush();
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t c : raw) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    put32(z, (b << 16) | a);
    return z;
}

} // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter method, no interlace
    chunk(out, "IHDR", header);
    std::vector<std::uint8_t> raw;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    // Each row as the difference to the row above ("up" filter): a row like
    // the one above becomes zeros, and runs of zeros pack small.
    for (int y = 0; y < height; ++y) {
        raw.push_back(2);
        const std::size_t at = row * static_cast<std::size_t>(y);
        for (std::size_t k = 0; k < row; ++k) {
            const std::uint8_t above = y > 0 ? rgb[at - row + k] : 0;
            raw.push_back(static_cast<std::uint8_t>(rgb[at + k] - above));
        }
    }
    chunk(out, "IDAT", zlibRuns(raw));
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    const std::vector<std::uint8_t> png = encodePng(width, height, rgb);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

} // namespace preview
