#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tools/sim/Sim.h"

namespace fs = std::filesystem;

namespace {

// A scenes folder with two tiny scenes, in a fresh temp directory.
struct ScenesDir {
    fs::path root;
    ScenesDir()
    {
        root = fs::temp_directory_path() / ("tivorra-sim-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        write("build.json",
              R"({"scenes": [{"name": "Start", "file": "start.json"}, {"name": "Menu", "file": "menu.json"}]})");
        write("start.json", R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}}]})");
        write("menu.json", R"({"objects": []})");
    }
    ~ScenesDir() { fs::remove_all(root); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(root / name) << text; }
};

std::vector<nlohmann::json> lines(const std::string& out)
{
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        v.push_back(nlohmann::json::parse(l));
    }
    return v;
}

} // namespace

TEST(SimScript, ParsesEveryActionInTickOrder)
{
    const auto events =
        sim::parseScript("20 release; 5 press 0 1.5\n5 move 10 20 px # drag\n30 back;31 focus;32 pause");
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].tick, 5);
    EXPECT_EQ(events[0].kind, sim::Event::Kind::Press);
    EXPECT_FLOAT_EQ(events[0].at.y, 1.5f);
    EXPECT_FALSE(events[0].pixels);
    EXPECT_TRUE(events[1].pixels);
    EXPECT_EQ(events[2].kind, sim::Event::Kind::Release);
    EXPECT_EQ(events[5].kind, sim::Event::Kind::Pause);
}

TEST(SimScript, RefusesBadEntriesNamingThem)
{
    for (const char* bad : {"press 1 2", "0 press 1 2", "3 jump", "3 press 1", "3 press 1 2 cm", "3 back 1 2",
                            "x release", "3 move 1 y"}) {
        try {
            sim::parseScript(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

TEST(SimArgs, RefusesBadOptions)
{
    std::ostringstream out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--ticks"},
                                                                                      {"--ticks", "-1"},
                                                                                      {"--screen", "450"},
                                                                                      {"--screen", "0x800"},
                                                                                      {"--dt", "fast"},
                                                                                      {"--bogus"}}) {
        EXPECT_THROW(sim::parseArgs(args, out), std::invalid_argument) << args[0];
    }
    EXPECT_FALSE(sim::parseArgs({"--help"}, out).has_value());
    EXPECT_NE(out.str().find("usage: tivorra-sim"), std::string::npos);
}

TEST(SimRun, ReportsSceneAndStoreAsJsonLines)
{
    ScenesDir dir;
    std::ostringstream out;
    std::ostringstream err;
    auto options = sim::parseArgs({"--scenes", dir.root.string(), "--memory", "--ticks", "5", "--report-at", "2"}, out);
    ASSERT_TRUE(options);
    EXPECT_EQ(sim::run(*options, out, err), 0);
    const auto reports = lines(out.str());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["tick"], 2);
    EXPECT_EQ(reports[1]["tick"], 5);
    EXPECT_EQ(reports[1]["scene"]["name"], "Start");
    EXPECT_EQ(reports[1]["scene"]["index"], 0);
    EXPECT_TRUE(reports[1]["store"].is_object());
}

TEST(SimRun, StartsInANamedSceneAndKeepsAStoreFolder)
{
    ScenesDir dir;
    const fs::path data = dir.root / "data";
    std::ostringstream out;
    std::ostringstream err;
    auto options = sim::parseArgs(
        {"--scenes", dir.root.string(), "--data-dir", data.string(), "--scene", "Menu", "--ticks", "1"}, out);
    ASSERT_TRUE(options);
    EXPECT_EQ(sim::run(*options, out, err), 0);
    EXPECT_EQ(lines(out.str()).back()["scene"]["name"], "Menu");
    EXPECT_TRUE(fs::exists(data / "settings.sqlite"));
}

TEST(SimRun, FailsCleanlyWithoutABuildListOrWithAnUnknownStatic)
{
    ScenesDir dir;
    std::ostringstream out;
    std::ostringstream err;
    auto unknown = sim::parseArgs({"--scenes", dir.root.string(), "--memory", "--static", "nobody::nothing"}, out);
    EXPECT_EQ(sim::run(*unknown, out, err), 2);
    EXPECT_NE(err.str().find("unknown static"), std::string::npos);
    auto missing = sim::parseArgs({"--scenes", (dir.root / "nowhere").string(), "--memory"}, out);
    EXPECT_EQ(sim::run(*missing, out, err), 1);
    EXPECT_NE(err.str().find("build.json: missing"), std::string::npos);
}

TEST(SimRun, ALevelOpenedDirectlyOnAFreshStoreSeesStartUpsSettings)
{
    // The game's own scenes: without start-up's repairs the first level
    // would read level 0 and grey blocks.
    std::ostringstream out;
    std::ostringstream err;
    auto options = sim::parseArgs({"--memory", "--scene", "Level_1", "--ticks", "1"}, out);
    ASSERT_TRUE(options);
    ASSERT_EQ(sim::run(*options, out, err), 0) << err.str();
    const nlohmann::json store = lines(out.str()).back()["store"];
    EXPECT_EQ(store["tivorra_started"], 1);
    EXPECT_EQ(store["orvo_level"], 6);
    EXPECT_EQ(store["orvo_color_on"], 2);
}
