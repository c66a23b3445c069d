#include "platform/desktop/Image.h"

#include <algorithm>
#include <cctype>

#include <SDL.h>

#ifdef TIVORRA_HAVE_STB
#include <stb_image_write.h>
#endif

namespace desktop {

namespace {

bool hasExtension(const std::string& file, const std::string& ext)
{
    if (file.size() < ext.size()) {
        return false;
    }
    std::string tail = file.substr(file.size() - ext.size());
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ext;
}

} // namespace

bool writeImage(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
                std::string& error)
{
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "screenshot: no picture to write to " + file;
        return false;
    }
    if (hasExtension(file, ".png")) {
#ifdef TIVORRA_HAVE_STB
        if (stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
            error = "screenshot: cannot write " + file;
            return false;
        }
        return true;
#else
        error = "screenshot: this build writes .bmp only (built without libstb-dev): " + file;
        return false;
#endif
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    const int rc = SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "screenshot: cannot write " + file + ": " + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace desktop
