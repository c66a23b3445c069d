/*
 * Turns script text into a list of timed input events and parses the numbers it meets on the way.
 * parseInputScript cuts the text into entries, strips comments, splits each entry into words and
 * sorts the finished list by tick. parseWhole and parseNumber take a label that heads their error
 * text, so a bad number is reported together with its entry. The first bad entry throws, and no
 * events are returned.
 */
#include "platform/common/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace platform {

long long parseWhole(const std::string& s, const std::string& what)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Comparing end with the end of the text rejects trailing characters, so "12x" fails instead
    // of reading as 12. A leading plus sign or space fails too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        throw std::invalid_argument(what + ": expected a whole number, got \"" + s + "\"");
    }
    return v;
}

float parseNumber(const std::string& s, const std::string& what)
{
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts "inf" and "nan", so the isfinite check is what keeps them out.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        throw std::invalid_argument(what + ": expected a number, got \"" + s + "\"");
    }
    return v;
}

std::vector<ScriptEvent> parseInputScript(const std::string& text)
{
    std::vector<ScriptEvent> events;
    std::string normalized = text;
    // This runs before comments are cut, so a comment ends at a semicolon: in "# tap; 5 back" the
    // entry "5 back" still counts.
    std::replace(normalized.begin(), normalized.end(), ';', '\n');
    std::istringstream lines(normalized);
    std::string line;
    while (std::getline(lines, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) {
            w.push_back(s);
        }
        if (w.empty()) {
            continue;
        }
        const std::string where = "script entry \"" + line + "\"";
        if (w.size() < 2) {
            throw std::invalid_argument(where + ": expected TICK ACTION");
        }
        ScriptEvent e;
        e.tick = parseWhole(w[0], where);
        if (e.tick < 1) {
            throw std::invalid_argument(where + ": ticks count from 1");
        }
        const std::string& a = w[1];
        const bool pointed = a == "press" || a == "move";
        if (a == "press")
            e.kind = ScriptEvent::Kind::Press;
        else if (a == "move")
            e.kind = ScriptEvent::Kind::Move;
        else if (a == "release")
            e.kind = ScriptEvent::Kind::Release;
        else if (a == "back")
            e.kind = ScriptEvent::Kind::Back;
        else if (a == "focus")
            e.kind = ScriptEvent::Kind::Focus;
        else if (a == "pause")
            e.kind = ScriptEvent::Kind::Pause;
        else
            throw std::invalid_argument(where + ": unknown action \"" + a + "\"");
        if (pointed) {
            if (w.size() != 4 && !(w.size() == 5 && w[4] == "px")) {
                throw std::invalid_argument(where + ": expected " + a + " X Y [px]");
            }
            e.at = {parseNumber(w[2], where), parseNumber(w[3], where)};
            e.pixels = w.size() == 5;
        } else if (w.size() != 2) {
            throw std::invalid_argument(where + ": " + a + " takes no point");
        }
        events.push_back(e);
    }
    // Stability matters when entries share a tick: a press written before a release stays before
    // it.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.tick < y.tick; });
    return events;
}

} // namespace platform
