// Writes a frame to an image file: PNG through stb_image_write (Debian's
// libstb-dev) or BMP through SDL, picked by the file's extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// `rgba`: width * height pixels, 4 bytes each (R, G, B, A), top row first.
// Returns false with `error` set to one line.
bool writeImage(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
                std::string& error);

} // namespace desktop
