/*
 * Turns a play session into text and back. RecordingWriter puts a one-line JSON header on the
 * stream when constructed, then each tick() appends ten space-separated fields. readRecording
 * parses that same layout and throws RecordingError at the first thing that does not fit, so a
 * caller never gets a partial result. Writer and reader agree on the fields by position alone, so
 * any change to writeTickLine needs the matching change in readRecording.
 */
#include "platform/desktop/Recording.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace desktop {

namespace {

constexpr const char* kFormat = "tivorra-recording";
constexpr int kVersion = 1;
// Counts are what a platform reports between two ticks; anything larger is a
// damaged file, not a session.
constexpr int kMaxEvents = 1000;

void putFloat(std::ostream& out, float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    out << buf;
}

} // namespace

void writeTickLine(std::ostream& out, const RecordedTick& t)
{
    const engine::InputSnapshot& in = t.input;
    putFloat(out, t.dt);
    out << ' ';
    putFloat(out, in.pointer.x);
    out << ' ';
    putFloat(out, in.pointer.y);
    out << ' ' << (in.held ? 1 : 0) << ' ' << (in.pressed ? 1 : 0) << ' ' << (in.back ? 1 : 0) << ' ' << in.focusLost
        << ' ' << in.appPaused << ' ';
    putFloat(out, t.screen.x);
    out << ' ';
    putFloat(out, t.screen.y);
    out << '\n';
}

// The stream is held by reference and must outlive the writer. Ticks already in the header
// argument are not written. dump() without an indent escapes line breaks inside strings, which
// keeps the header on the single line the reader expects.
RecordingWriter::RecordingWriter(std::ostream& out, const Recording& header) : out_(out)
{
    nlohmann::json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["seed"] = header.seed;
    j["language"] = header.language;
    j["scene"] = header.scene;
    j["store"] = header.store;
    out_ << j.dump() << '\n';
    out_.flush();
}

void RecordingWriter::tick(const RecordedTick& t)
{
    writeTickLine(out_, t);
    // Flushed now and then, so a session that ends in a crash still leaves
    // most of itself behind to replay.
    if (++count_ % 60 == 0) {
        out_.flush();
    }
}

bool RecordingWriter::good() const
{
    return out_.good();
}

Recording readRecording(std::istream& in, const std::string& name)
{
    Recording r;
    std::string line;
    if (!std::getline(in, line)) {
        throw RecordingError(name + ": empty file, not a recording");
    }
    // RecordingError does not derive from the JSON exception type, so the specific messages thrown
    // inside pass the catch below unchanged.
    try {
        const nlohmann::json j = nlohmann::json::parse(line);
        // The object test must come first, because value() throws on anything else.
        if (!j.is_object() || j.value("format", "") != kFormat) {
            throw RecordingError(name + ": line 1: not a " + std::string(kFormat) + " header");
        }
        if (j.value("version", 0) != kVersion) {
            throw RecordingError(name + ": line 1: recording version " + j.value("version", nlohmann::json()).dump() +
                                 ", this build reads " + std::to_string(kVersion));
        }
        const nlohmann::json& seed = j.at("seed");
        // Checked before the narrowing get, which would silently wrap: 4294967296 would become
        // seed 0. Negative and fractional numbers are not stored as unsigned, so they fail too.
        if (!seed.is_number_unsigned() || seed.get<std::uint64_t>() > 0xFFFFFFFFull) {
            throw RecordingError(name + ": line 1: bad header: the seed must be 0 to 4294967295");
        }
        r.seed = seed.get<std::uint32_t>();
        r.language = j.at("language").get<std::string>();
        r.scene = j.at("scene").get<std::string>();
        r.store = j.at("store").get<std::map<std::string, int>>();
    } catch (const nlohmann::json::exception& e) {
        throw RecordingError(name + ": line 1: bad header: " + e.what());
    }
    long long number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) {
            w.push_back(s);
        }
        const std::string where = name + ": line " + std::to_string(number);
        if (w.size() != 10) {
            throw RecordingError(where + ": expected 10 fields, got " + std::to_string(w.size()));
        }
        // The whole word must be consumed, so "1.5x" fails; from_chars accepts "inf" and "nan",
        // hence the finite test.
        auto f = [&](std::size_t i) {
            float v = 0.0f;
            const auto [end, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), v);
            if (ec != std::errc() || end != w[i].data() + w[i].size() || !std::isfinite(v)) {
                throw RecordingError(where + ": field " + std::to_string(i + 1) + ": not a number: " + w[i]);
            }
            return v;
        };
        // With hi at 1 this reads a flag, and a 2 is refused rather than taken as true.
        auto n = [&](std::size_t i, int hi) {
            int v = 0;
            const auto [end, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), v);
            if (ec != std::errc() || end != w[i].data() + w[i].size() || v < 0 || v > hi) {
                throw RecordingError(where + ": field " + std::to_string(i + 1) + ": expected 0 to " +
                                     std::to_string(hi) + ", got " + w[i]);
            }
            return v;
        };
        RecordedTick t;
        t.dt = f(0);
        t.input.pointer = {f(1), f(2)};
        t.input.held = n(3, 1) == 1;
        t.input.pressed = n(4, 1) == 1;
        t.input.back = n(5, 1) == 1;
        t.input.focusLost = n(6, kMaxEvents);
        t.input.appPaused = n(7, kMaxEvents);
        t.screen = {f(8), f(9)};
        // A frame time of zero is accepted.
        if (t.dt < 0.0f || t.screen.x < 1.0f || t.screen.y < 1.0f) {
            throw RecordingError(where + ": negative frame time or an empty screen");
        }
        r.ticks.push_back(t);
    }
    // The loop ends the same way at end of file and on a failed read; without this test a cut-off
    // session would pass as complete.
    if (in.bad()) {
        throw RecordingError(name + ": read error");
    }
    return r;
}

} // namespace desktop
