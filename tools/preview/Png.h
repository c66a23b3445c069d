// A minimal PNG writer: 8-bit RGB pixels into one file. The image data is
// one deflate block with the fixed Huffman code whose only matches are runs
// of a repeated byte, so no compression library is needed; on pictures of
// flat colours, like the level previews, that packs well enough.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// `rgb` holds width × height × 3 bytes, row by row from the top.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// Writes the PNG to `path`; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace preview
