// The desktop game walked as a player walks it: from start-up, by taps and
// Back, through chains of screens, each with its opening fade following the
// last one's. Opening a screen by name skips exactly the fades that come
// second, where the painter keeps and drops its copy of the picture beneath.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Player.h"

namespace {

using desktop_test::Player;
using desktop_test::TempDir;

// Each path is one player's session; a step that does not reach its screen
// fails the path there.
struct Path {
    const char* what;
    std::function<void(Player&)> walk;
};

void toMenu(Player& p)
{
    ASSERT_TRUE(p.waitFor("Menu", 30)) << "start-up did not reach the main menu";
    p.settle();
}

void playAndPause(Player& p, const std::string& from)
{
    ASSERT_TRUE(p.go(from, "Level_1")) << from << " did not start level 1";
    ASSERT_TRUE(p.waitForPlay());
    p.tapPauseStrip();
    ASSERT_EQ(p.app().runtime().timeScale(), 0.0f) << "the strip did not pause";
}

const std::vector<Path>& paths()
{
    static const std::vector<Path> all = {
        {"main menu -> Levels",
         [](Player& p) {
             toMenu(p);
             ASSERT_TRUE(p.go("Levels", "Menu_levels"));
             p.settle();
         }},
        {"Play, pause -> Menu",
         [](Player& p) {
             toMenu(p);
             playAndPause(p, "Play");
             ASSERT_TRUE(p.go("PauseToMenu", "Menu"));
             p.settle();
         }},
        {"Play, pause -> Restart, pause -> Menu",
         [](Player& p) {
             toMenu(p);
             playAndPause(p, "Play");
             p.tap("PauseRestart");
             p.step(30);
             ASSERT_TRUE(p.waitForPlay());
             p.tapPauseStrip();
             ASSERT_TRUE(p.go("PauseToMenu", "Menu"));
             p.settle();
         }},
        {"Settings, Back -> Levels",
         [](Player& p) {
             toMenu(p);
             ASSERT_TRUE(p.go("Settings", "Menu_Settings"));
             p.settle();
             ASSERT_TRUE(p.go("Back", "Menu"));
             p.settle();
             ASSERT_TRUE(p.go("Levels", "Menu_levels"));
             p.settle();
         }},
        {"pause -> Menu, twice",
         [](Player& p) {
             toMenu(p);
             for (int round = 0; round < 2; ++round) {
                 playAndPause(p, "Play");
                 ASSERT_TRUE(p.go("PauseToMenu", "Menu"));
                 p.settle();
             }
         }},
    };
    return all;
}

TEST(DesktopPlayedPath, EveryPathFromStartUpIsPaintedToItsEnd)
{
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.what);
        TempDir dir("path");
        Player p(dir);
        ASSERT_TRUE(p.started()) << p.err();
        ASSERT_TRUE(p.app().partial()) << "the software renderer repaints only what changed";
        path.walk(p);
        EXPECT_EQ(p.err(), "") << "the game reported a problem on the way";
    }
}

// Main menu -> Levels -> level 1 (resized and back) -> pause -> Menu ->
// Settings -> main menu, by taps, calling `frame` after every frame: fades
// over kept copies, zooms, cells settling, the level's streaks and the
// overlay.
void walkTheLongPath(Player& p, const std::function<void()>& frame)
{
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            p.step();
            frame();
        }
    };
    auto wait = [&](const std::string& to) {
        for (int i = 0; i < 600 && p.scene() != to; ++i) {
            frames(1);
        }
        ASSERT_EQ(p.scene(), to);
    };
    auto tap = [&](const std::string& button, const std::string& to) {
        p.tap(button); // three frames, not compared
        wait(to);
        frames(110);
    };
    wait("Menu");
    frames(110);
    tap("Levels", "Menu_levels");
    tap("Cell_1", "Level_1");
    for (int i = 0; i < 600 && !p.waitForPlay(1); ++i) {
        frame();
    }
    frames(60);
    // Resized while the streaks drift: what the dirty region was told the
    // window shows must not outlive the size it was shown at.
    SDL_SetWindowSize(p.app().window(), 300, 620);
    frames(40);
    SDL_SetWindowSize(p.app().window(), 450, 800);
    frames(40);
    p.tapPauseStrip();
    frames(20);
    tap("PauseToMenu", "Menu");
    tap("Settings", "Menu_Settings");
    tap("Back", "Menu");
}

TEST(DesktopPlayedPath, APartialRepaintGivesTheFullRepaintsPixelsAlongAPlayedPath)
{
    // Every frame is compared by its hash; frames that differ are walked to
    // again and compared pixel by pixel. SDL rounds a colour one level apart
    // now and then where a repaint's band cuts a sprite, which no eye sees;
    // anything more is a fault.
    const auto hashes = [](bool full) {
        std::vector<std::uint64_t> shots;
        TempDir dir(full ? "full" : "partial");
        Player p(dir, full);
        EXPECT_TRUE(p.started()) << p.err();
        if (p.started()) {
            walkTheLongPath(p, [&] { shots.push_back(desktop_test::pictureHash(p.pixels())); });
        }
        return shots;
    };
    const std::vector<std::uint64_t> partial = hashes(false);
    const std::vector<std::uint64_t> full = hashes(true);
    ASSERT_EQ(partial.size(), full.size()) << "the two runs took different paths";
    ASSERT_GT(partial.size(), 500u);
    std::vector<std::size_t> differing;
    for (std::size_t k = 0; k < partial.size(); ++k) {
        if (partial[k] != full[k]) {
            differing.push_back(k);
        }
    }
    if (differing.empty()) {
        return;
    }
    const auto pictures = [&](bool whole) {
        std::vector<std::vector<std::uint8_t>> kept;
        TempDir dir(whole ? "full" : "partial");
        Player p(dir, whole);
        std::size_t k = 0;
        std::size_t next = 0;
        walkTheLongPath(p, [&] {
            if (next < differing.size() && differing[next] == k++) {
                kept.push_back(p.pixels());
                ++next;
            }
        });
        return kept;
    };
    const auto a = pictures(false);
    const auto b = pictures(true);
    ASSERT_EQ(a.size(), differing.size());
    ASSERT_EQ(b.size(), differing.size());
    for (std::size_t n = 0; n < differing.size(); ++n) {
        int worst = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < a[n].size() && i < b[n].size(); ++i) {
            const int d = std::abs(static_cast<int>(a[n][i]) - static_cast<int>(b[n][i]));
            if (d > worst) {
                worst = d;
                at = i / 4;
            }
        }
        EXPECT_LE(worst, 1) << "frame " << differing[n] + 1 << ": pixel " << at % 450 << "," << at / 450;
    }
}

} // namespace
