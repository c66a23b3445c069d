// The built binary, run as a person or a script would: exit codes and the
// lines it prints.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "TestScenes.h"

namespace {

using desktop_test::TempDir;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string slurp(const std::string& file)
{
    std::ifstream in(file);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Result runBinary(const std::vector<std::string>& args, const std::string& env = "")
{
    TempDir dir("bin");
    std::string cmd = env + " " + quote(DESKTOP_BINARY);
    for (const std::string& a : args) {
        cmd += " " + quote(a);
    }
    cmd += " >" + quote(dir.file("out")) + " 2>" + quote(dir.file("err")) + " </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir.file("out"));
    r.err = slurp(dir.file("err"));
    return r;
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST(DesktopBinary, BadArgumentsExitTwoWithOneLineAndTheUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--size", "0x800"}, {"--frames"}, {"--screenshot", "a.gif"}, {"--replay", "r", "--seed", "1"},
        {"extra"},
    };
    for (const auto& args : cases) {
        const Result r = runBinary(args);
        EXPECT_EQ(r.code, 2) << args[0];
        EXPECT_EQ(firstLine(r.err).rfind("tivorra: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: tivorra"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(DesktopBinary, HelpAndVersionExitZero)
{
    const Result help = runBinary({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: tivorra", 0), 0u);
    const Result version = runBinary({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("tivorra ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("SDL 2."), std::string::npos) << version.out;
}

TEST(DesktopBinary, WithNoDisplayItSaysHowToRunOffscreen)
{
    const Result r = runBinary({"--scenes", DESKTOP_TEST_SCENES, "--frames", "1"},
                               "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << r.err;
}

TEST(DesktopBinary, RunsASceneOffscreenAndWritesTheScreenshot)
{
    // With the software renderer, and with whatever renderer SDL picks first
    // (OpenGL on Mesa here, whose own allocations outlive it at exit, so leak
    // checking is off for that run).
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::string env;
    };
    const Case cases[] = {
        {"software", {"--software"}, ""},
        {"first choice", {}, "ASAN_OPTIONS=detect_leaks=0"},
    };
    for (const Case& c : cases) {
        TempDir dir("shot");
        const std::string shot = dir.file("shot.png");
        std::vector<std::string> args = {"--scenes", DESKTOP_TEST_SCENES, "--scene", "Fixture", "--data-dir",
                                         dir.file("data"), "--frames", "3", "--screenshot", "2:" + shot, "--stats"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = runBinary(args, c.env);
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find("stats: frames 3,"), std::string::npos) << r.out;
        const desktop_test::Image img = desktop_test::loadImage(shot);
        ASSERT_EQ(img.width, 450) << c.what;
        EXPECT_EQ(img.height, 800);
        // The fixture's red rect, where the in-process tests find it too.
        EXPECT_LE(desktop_test::distance(img.at(97, 192), desktop_test::hex("#e4572e")), 4) << c.what;
    }
}

TEST(DesktopBinary, AMissingFontNamesThePathItLookedFor)
{
    TempDir dir("font");
    const Result r = runBinary({"--scenes", DESKTOP_TEST_SCENES, "--data-dir", dir.file("data"), "--frames", "1",
                                "--software", "--font", "/nonexistent/fonts/Missing.ttf"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("/nonexistent/fonts/Missing.ttf"), std::string::npos) << r.err;
}

} // namespace
