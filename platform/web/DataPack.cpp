/*
 * Packs a map of files into one string and reads it back. Numbers are written and read byte by
 * byte, so the result does not depend on the machine's byte order. unpackFiles() walks the string
 * with a Reader, asking has() before it reads, and empties the output on failure.
 */
#include "platform/web/DataPack.h"

#include <cstdint>

namespace web {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'P', 'K'};

void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
    }
}

struct Reader {
    const std::string& data;
    std::size_t at = 0;

    // The position never passes the end, so the subtraction cannot wrap, whereas at + n could for
    // a huge length. With 10 bytes and at = 8, has(2) holds and has(3) does not.
    bool has(std::size_t n) const { return data.size() - at >= n; }
    std::uint32_t u(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            // Going through unsigned char keeps bytes of 0x80 and up from sign-extending over the
            // higher bytes.
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]))
                 << (8 * i);
        }
        at += static_cast<std::size_t>(bytes);
        return v;
    }
};

} // namespace

std::string packFiles(const Files& files)
{
    std::string out(kMagic, 4);
    putU32(out, static_cast<std::uint32_t>(files.size()));
    for (const auto& [path, bytes] : files) {
        out.push_back(static_cast<char>(path.size() & 0xffu));
        out.push_back(static_cast<char>((path.size() >> 8) & 0xffu));
        out += path;
        putU32(out, static_cast<std::uint32_t>(bytes.size()));
        out += bytes;
    }
    return out;
}

bool unpackFiles(const std::string& pack, Files& out, std::string& error)
{
    out.clear();
    Reader r{pack};
    if (!r.has(8) || pack.compare(0, 4, kMagic, 4) != 0) {
        error = "not a scene pack";
        return false;
    }
    r.at = 4;
    const std::uint32_t count = r.u(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.has(2)) {
            error = "cut short at file " + std::to_string(i + 1) + " of " + std::to_string(count);
            out.clear();
            return false;
        }
        const std::size_t pathLength = r.u(2);
        // The extra 4 covers the byte length that follows the path, which is read below without
        // another check.
        if (!r.has(pathLength + 4)) {
            error = "cut short at file " + std::to_string(i + 1) + " of " + std::to_string(count);
            out.clear();
            return false;
        }
        std::string path = pack.substr(r.at, pathLength);
        r.at += pathLength;
        const std::size_t length = r.u(4);
        if (!r.has(length)) {
            error = "cut short in " + path;
            out.clear();
            return false;
        }
        out[std::move(path)] = pack.substr(r.at, length);
        r.at += length;
    }
    return true;
}

} // namespace web
