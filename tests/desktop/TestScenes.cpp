/*
 * Gives the desktop tests a behaviour that turns input into stored counts and visible changes,
 * along with helpers for temporary folders and for reading pixels. A test registers the probe,
 * runs a scene that uses it, and can then judge the run by the store's keys or by a picture:
 * loadImage reads the file, and distance compares one of its pixels with a colour from hex.
 */
#include "TestScenes.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <SDL.h>
#include <stb_image.h>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

namespace desktop_test {

namespace {

// No display and no sound card needed: SDL's offscreen video and dummy audio,
// unless the caller chose drivers already.
const bool kDriversChosen = [] {
    // The final 0 stops setenv from overwriting, so a driver already in the environment wins. SDL
    // reads these variables when it starts video and audio, so they must be set earlier.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

class DesktopTapProbe : public engine::Behaviour {
public:
    void onUpdate() override
    {
        if (input().pressed) {
            const int n = store().get("taps") + 1;
            store().set("taps", n);
            // Whole milliseconds, cut toward zero: 1.2345 s is stored as 1234.
            store().set("tap_ms", static_cast<int>(time().elapsed * 1000.0));
            store().flush();
            const engine::Vec2 w = view().screenToWorld(input().pointer);
            object().setPosition({w.x, w.y, 1.0f});
            object().drawable().color = {random().range(0.0f, 1.0f), random().range(0.0f, 1.0f),
                                         random().range(0.0f, 1.0f), 1.0f};
            object().playSound();
            if (engine::Object* count = scenes().find("Count")) {
                count->drawable().text.text = std::to_string(n);
            }
        }
        if (input().back) {
            store().set("backs", store().get("backs") + 1);
            store().flush();
        }
        const float s = 1.0f + 0.4f * static_cast<float>(std::sin(time().elapsed * 5.0));
        object().setLocalScale({s, s});
    }
};

} // namespace

void registerProbe(engine::Registry& registry)
{
    registry.add<DesktopTapProbe>("DesktopTapProbe");
}

TempDir::TempDir(const std::string& tag)
{
    // The process id separates test programs running side by side; the counter separates folders
    // with the same tag inside one of them.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tivorra-desktop-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Rgba hex(const char* s)
{
    const unsigned long v = std::strtoul(s + (s[0] == '#' ? 1 : 0), nullptr, 16);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF), 255};
}

int distance(Rgba a, Rgba b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgba Image::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        // At least 1000 away from any channel in 0..255, so distance() never takes a point off the
        // image for a near match.
        return {-1000, -1000, -1000, 0};
    }
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image loadImage(const std::string& file)
{
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &img.width, &img.height, &n, 4);
    if (data == nullptr) {
        // With both sizes zero, at() treats every point as outside.
        img.width = img.height = 0;
        return img;
    }
    img.rgba.assign(data, data + static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
}

} // namespace desktop_test
