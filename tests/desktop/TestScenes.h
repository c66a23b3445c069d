// Shared pieces of the desktop tests: the fixture scene folder, a registry
// with a small probe behaviour, temporary folders, and pixel helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Registry.h"

namespace desktop_test {

// The "Tap" fixture's behaviour: each press counts into the store key "taps"
// (flushed at once), moves the marker to the pointer, gives it a random
// colour and writes the count into the "Count" label; each Back press counts
// into "backs". The marker also pulses with elapsed time, so frame times show
// in the picture.
void registerProbe(engine::Registry& registry);

// A fresh, empty folder under the system's temp folder, removed on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

Rgba hex(const char* rrggbb);
int distance(Rgba a, Rgba b); // the largest channel difference

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    Rgba at(int x, int y) const;
};
Image loadImage(const std::string& file); // PNG or BMP; empty on failure

} // namespace desktop_test
