/*
 * Checks the search for the game's data folder in two halves: one call turns the binary's folder
 * and the XDG variables into an ordered list of candidates, and another picks from such a list by
 * looking at the disk. The first gets its variables as plain arguments, so the real environment
 * plays no part; the second runs on folders made in a temporary directory.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestScenes.h"
#include "platform/desktop/GameData.h"

namespace {

TEST(DesktopData, LooksBesideTheBinaryThenInTheXdgFolders)
{
    struct Case {
        const char* what;
        std::string binaryDir;
        const char* dataHome;
        const char* dataDirs;
        const char* home;
        std::vector<std::string> expect;
    };
    // The binary's last folder is swapped for share, so /opt/t/bin/ gives /opt/t/share/tivorra; an
    // empty binary folder adds no candidate. A trailing slash is not doubled: /b/ gives
    // /b/tivorra.
    const Case cases[] = {
        {"the defaults",
         "/opt/t/bin/",
         nullptr,
         nullptr,
         "/home/p",
         {"/opt/t/share/tivorra", "/home/p/.local/share/tivorra", "/usr/local/share/tivorra", "/usr/share/tivorra"}},
        {"set folders",
         "/usr/games/",
         "/x/data",
         "/a:/b/",
         "/home/p",
         {"/usr/share/tivorra", "/x/data/tivorra", "/a/tivorra", "/b/tivorra"}},
        {"empty and relative entries are skipped", "", "rel", ":/a::rel2", "", {"/a/tivorra"}},
        {"empty variables count as unset",
         "",
         "",
         "",
         "/h",
         {"/h/.local/share/tivorra", "/usr/local/share/tivorra", "/usr/share/tivorra"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::dataFolderCandidates(c.binaryDir, c.dataHome, c.dataDirs, c.home), c.expect) << c.what;
    }
}

TEST(DesktopData, TheFirstFolderWithABuildListWins)
{
    desktop_test::TempDir dir("data");
    std::filesystem::create_directories(dir.path() / "a");
    std::filesystem::create_directories(dir.path() / "b" / "build.json"); // a folder, not a build list
    std::filesystem::create_directories(dir.path() / "c");
    std::ofstream(dir.file("c/build.json")) << "{}";
    std::filesystem::create_directories(dir.path() / "d");
    std::ofstream(dir.file("d/build.json")) << "{}";
    // Both c and d qualify, so this also pins that list order decides.
    EXPECT_EQ(desktop::findDataFolder({dir.file("a"), dir.file("b"), dir.file("c"), dir.file("d")}), dir.file("c"));
    // No match is an empty string, not an error.
    EXPECT_EQ(desktop::findDataFolder({dir.file("a"), "/nonexistent"}), "");
}

} // namespace
