/*
 * Exercises the parsing of command-line arguments and of the small script language behind --do.
 * parseArgs takes the arguments without the program name and either returns a filled Options or
 * throws ArgError with a one-line message. The tests go from the defaults, through one command
 * line that sets many options at once, to a table of refusals; the last one calls the script
 * parser directly to check order and units.
 */
#include <gtest/gtest.h>

#include "platform/desktop/Options.h"

namespace {

using desktop::ArgError;
using desktop::Options;
using desktop::parseArgs;
using desktop::ScriptEvent;

TEST(DesktopOptions, DefaultsOpenThePortraitWindowUntilClosed)
{
    const Options o = parseArgs({});
    EXPECT_EQ(o.width, 450);
    EXPECT_EQ(o.height, 800);
    // Tells the default size apart from the same size asked for on the command line.
    EXPECT_FALSE(o.sizeGiven);
    // Zero can only be the default here, since --frames 0 is refused.
    EXPECT_EQ(o.frames, 0);
    EXPECT_TRUE(o.screenshots.empty());
    // Optional, because 0 is a valid frame time and a valid seed and so could not stand for "not
    // given".
    EXPECT_FALSE(o.fixedDt.has_value());
    EXPECT_FALSE(o.seed.has_value());
}

TEST(DesktopOptions, ReadsEveryValue)
{
    // Several values sit on an edge: the seed is the largest that fits in 32 bits, the second
    // screenshot has no tick, and its upper-case extension must be accepted as well. --screenshot
    // may be repeated, and the shots keep their order.
    const Options o = parseArgs({"--scenes",
                                 "s",
                                 "--scene",
                                 "Menu",
                                 "--data-dir",
                                 "d",
                                 "--lang",
                                 "pt-BR",
                                 "--size",
                                 "1080x1920",
                                 "--frames",
                                 "30",
                                 "--screenshot",
                                 "12:a.png",
                                 "--screenshot",
                                 "b.BMP",
                                 "--record",
                                 "r.txt",
                                 "--fixed-dt",
                                 "0.02",
                                 "--seed",
                                 "4294967295",
                                 "--software",
                                 "--font",
                                 "f.ttf",
                                 "--no-links",
                                 "--stats",
                                 "--do",
                                 "3 press 0 1; 5 release"});
    EXPECT_EQ(o.scenesDir, "s");
    EXPECT_EQ(o.scene, "Menu");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.language, "pt-BR");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.frames, 30);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0].tick, 12);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[1].tick, 0); // the last frame
    EXPECT_EQ(o.screenshots[1].file, "b.BMP");
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_FLOAT_EQ(*o.fixedDt, 0.02f);
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_TRUE(o.software);
    EXPECT_EQ(o.fontFile, "f.ttf");
    EXPECT_TRUE(o.noLinks);
    EXPECT_TRUE(o.stats);
    ASSERT_EQ(o.script.size(), 2u);
    EXPECT_EQ(o.script[0].kind, ScriptEvent::Kind::Press);
}

TEST(DesktopOptions, HelpAndVersionStopParsing)
{
    // Both lines hold something that would be refused by itself, an unknown option and a 0x0 size.
    // Neither throws, because parsing ends at the option before it.
    EXPECT_TRUE(parseArgs({"--help", "--bogus"}).help);
    EXPECT_TRUE(parseArgs({"--version", "--size", "0x0"}).version);
}

TEST(DesktopOptions, RefusesBadArgumentsWithOneLineSayingWhy)
{
    struct Case {
        std::vector<std::string> args;
        // Just a part of the expected message, so the text around it may change freely.
        std::string says;
    };
    // The reason must fit the mistake: -4x8 is a whole number out of range, while 4.5x8 is not a
    // whole number at all. The --replay rows pair it with options whose values the recording
    // already holds; these are refused rather than silently ignored.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames must be 1 or more"},
        {{"--frames", "ten"}, "expected a whole number"},
        {{"--size", "450"}, "expected WxH"},
        {{"--size", "0x800"}, "each side must lie in 1 to 16384"},
        {{"--size", "450x99999"}, "each side must lie in 1 to 16384"},
        {{"--size", "-4x8"}, "each side must lie in 1 to 16384"},
        {{"--size", "4.5x8"}, "expected a whole number"},
        {{"--screenshot", "shot.jpg"}, "must end in .png or .bmp"},
        {{"--screenshot", "0:shot.png"}, "ticks count from 1"},
        {{"--screenshot", "5:"}, "no file name"},
        {{"--fixed-dt", "nan"}, "expected a number"},
        {{"--fixed-dt", "-0.1"}, "expected seconds in 0 to 1"},
        {{"--fixed-dt", "5"}, "expected seconds in 0 to 1"},
        {{"--seed", "-1"}, "expected 0 to 4294967295"},
        {{"--seed", "4294967296"}, "expected 0 to 4294967295"},
        {{"--lang", "e n"}, "expected a language code"},
        {{"--lang", ""}, "expected a language code"},
        {{"--scene", ""}, "expected a scene name or index"},
        {{"--replay", "r", "--record", "s"}, "cannot be combined"},
        {{"--replay", "r", "--seed", "3"}, "the seed comes from the recording"},
        {{"--replay", "r", "--lang", "ru"}, "the language comes from the recording"},
        {{"--replay", "r", "--do", "1 back"}, "the input comes from the recording"},
        {{"--replay", "r", "--fixed-dt", "0.1"}, "frame times come from the recording"},
        {{"--replay", "r", "--scene", "Menu"}, "the scene comes from the recording"},
        {{"--do", "3 jump"}, "unknown action \"jump\""},
        {{"--do", "0 back"}, "ticks count from 1"},
        {{"--do", "2 press 1"}, "expected press X Y [px]"},
        {{"--do", "2 back 1 2"}, "back takes no point"},
        {{"--do", "2 press 1 2 cm"}, "expected press X Y [px]"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        try {
            parseArgs(c.args);
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted: " << joined;
        } catch (const ArgError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << joined << "-> " << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << joined;
        }
    }
}

TEST(DesktopOptions, ScriptEventsSortByTickAndKeepTheirOrderWithinATick)
{
    // Newlines and semicolons both separate events, and a # comment ends at the newline, so the
    // move after it is still read. Sorting gives ticks 1, 1, 3, 3, 9. Events of the same tick must
    // stay as written, or the move could overtake the press it follows.
    const auto events = desktop::parseScript("9 release\n3 press 10 20 px # a comment\n3 move 1.5 -2; 1 focus;1 pause");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Focus);
    EXPECT_EQ(events[1].kind, ScriptEvent::Kind::Pause);
    EXPECT_EQ(events[2].kind, ScriptEvent::Kind::Press);
    // The px suffix sets this flag for its own event; the move has no suffix and leaves it false.
    EXPECT_TRUE(events[2].pixels);
    EXPECT_FLOAT_EQ(events[2].at.y, 20.0f);
    EXPECT_EQ(events[3].kind, ScriptEvent::Kind::Move);
    EXPECT_FALSE(events[3].pixels);
    EXPECT_FLOAT_EQ(events[3].at.y, -2.0f);
    EXPECT_EQ(events[4].tick, 9);
}

} // namespace
