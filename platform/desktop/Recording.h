// A recorded session: what a replay needs to reproduce it exactly. The first
// line is a JSON header (format, seed, language, first scene, the store's
// values at the start); then one line per tick with the frame time, the input
// snapshot and the screen size the game saw. Floats are written with nine
// significant digits, which round-trips every float exactly.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace desktop {

struct RecordedTick {
    float dt = 0.0f;
    engine::InputSnapshot input;
    engine::Vec2 screen;
};

struct Recording {
    std::uint32_t seed = 0;
    std::string language;
    std::string scene;                // the --scene value, empty for index 0
    std::map<std::string, int> store; // the store when the session started
    std::vector<RecordedTick> ticks;
};

// A file that is not a recording; what() names the line.
struct RecordingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes a session as it happens: the header at once, then a line per tick.
class RecordingWriter {
public:
    RecordingWriter(std::ostream& out, const Recording& header);
    void tick(const RecordedTick& t);
    // False once a write has failed (a full disk, a closed pipe).
    bool good() const;

private:
    std::ostream& out_;
    long long count_ = 0;
};

void writeTickLine(std::ostream& out, const RecordedTick& t);
Recording readRecording(std::istream& in, const std::string& name);

} // namespace desktop
