/*
 * Checks the text form of a recording from both ends. One test writes ticks through a
 * RecordingWriter into a string stream, reads them back with readRecording and compares the fields
 * it set; the other feeds readRecording damaged text and checks the RecordingError it throws. Both
 * work in memory, so the name passed to readRecording is just a label for messages.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "platform/desktop/Recording.h"

namespace {

using desktop::readRecording;
using desktop::RecordedTick;
using desktop::Recording;
using desktop::RecordingError;
using desktop::RecordingWriter;

TEST(DesktopRecording, RoundTripsEveryValueExactly)
{
    Recording header;
    // Above the largest signed 32-bit value, so reading the seed as a signed int would not return
    // it.
    header.seed = 4000000000u;
    header.language = "ru";
    header.scene = "Level_3";
    // The lowest 32-bit int is spelled as a subtraction because 2147483648 itself does not fit an
    // int.
    header.store = {{"orvo_level", 7}, {"key with spaces", -2147483647 - 1}};
    // Frame times and pointers that do not survive a short decimal form.
    const float awkward[] = {1.0f / 60.0f, 0.1f, 1e-7f, 123456.789f, 0.0f, 3.4028235e38f};
    std::ostringstream out;
    {
        // The inner block ends the writer's life before out.str() is read.
        RecordingWriter w(out, header);
        for (float v : awkward) {
            RecordedTick t;
            t.dt = v;
            t.input.pointer = {v, -v};
            // The flags vary with v so that a swapped or stuck field shows: 0.1f gives held and
            // pressed, 0.0f gives only back, 1e-7f gives none.
            t.input.held = v > 0.05f;
            t.input.pressed = v == 0.1f;
            t.input.back = v == 0.0f;
            t.input.focusLost = 2;
            t.input.appPaused = 1;
            t.screen = {1080.0f, 2340.0f};
            w.tick(t);
        }
        EXPECT_TRUE(w.good());
    }
    std::istringstream in(out.str());
    const Recording r = readRecording(in, "rec");
    EXPECT_EQ(r.seed, header.seed);
    EXPECT_EQ(r.language, "ru");
    EXPECT_EQ(r.scene, "Level_3");
    EXPECT_EQ(r.store, header.store);
    // Must stop the test on a mismatch, since the loop indexes awkward by the number of ticks
    // read.
    ASSERT_EQ(r.ticks.size(), std::size(awkward));
    for (std::size_t i = 0; i < r.ticks.size(); ++i) {
        const float v = awkward[i];
        // EXPECT_EQ compares floats exactly; a nearly equal value fails.
        EXPECT_EQ(r.ticks[i].dt, v);
        EXPECT_EQ(r.ticks[i].input.pointer.x, v);
        EXPECT_EQ(r.ticks[i].input.pointer.y, -v);
        EXPECT_EQ(r.ticks[i].input.held, v > 0.05f);
        EXPECT_EQ(r.ticks[i].input.pressed, v == 0.1f);
        EXPECT_EQ(r.ticks[i].input.back, v == 0.0f);
        EXPECT_EQ(r.ticks[i].input.focusLost, 2);
        EXPECT_EQ(r.ticks[i].input.appPaused, 1);
        EXPECT_EQ(r.ticks[i].screen.y, 2340.0f);
    }
}

TEST(DesktopRecording, RefusesDamagedFilesNamingTheLine)
{
    const std::string header =
        R"({"format":"tivorra-recording","version":1,"seed":1,"language":"en","scene":"","store":{}})"
        "\n";
    const std::string good = "0.0166 10 20 1 1 0 0 0 450 800\n";
    struct Case {
        std::string text;
        std::string says;
    };
    // Some cases fix the order of checks: the version 2 header lacks a seed, yet the version must
    // be what is reported.
    const Case cases[] = {
        {"", "empty file"},
        {"hello\n", "line 1: bad header"},
        {R"({"format":"other"})"
         "\n",
         "line 1: not a tivorra-recording header"},
        {R"({"format":"tivorra-recording","version":2})"
         "\n",
         "recording version 2"},
        {R"({"format":"tivorra-recording","version":1,"seed":-1,"language":"en","scene":"","store":{}})"
         "\n",
         "line 1: bad header"},
        {header + good + "0.0166 10 20 1 1 0 0 0 450\n", "line 3: expected 10 fields, got 9"},
        {header + "0.0166 ten 20 1 1 0 0 0 450 800\n", "line 2: field 2: not a number"},
        {header + "0.0166 10 20 2 1 0 0 0 450 800\n", "line 2: field 4: expected 0 to 1, got 2"},
        {header + "0.0166 10 20 1 1 0 -1 0 450 800\n", "line 2: field 7"},
        {header + "0.0166 10 20 1 1 0 0 99999 450 800\n", "line 2: field 8"},
        {header + "-0.5 10 20 1 1 0 0 0 450 800\n", "negative frame time"},
        {header + "0.0166 10 20 1 1 0 0 0 0 800\n", "an empty screen"},
        {header + "inf 10 20 1 1 0 0 0 450 800\n", "field 1: not a number"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            readRecording(in, "rec.txt");
            // Reached only when readRecording returns without throwing.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RecordingError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << c.text << " -> " << what;
            // rfind from position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(what.rfind("rec.txt: ", 0), 0u) << what;
        }
    }
}

} // namespace
