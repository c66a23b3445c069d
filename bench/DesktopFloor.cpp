// What a 60 Hz SDL window costs on this machine before the game does anything:
// the floor under the desktop front end's idle and per-frame figures. The
// window is the game's (450 x 800, drawn in main memory through SDL's
// window surface, as the software renderer draws); each step adds one thing
// the game's frame also does, and prints the process's CPU (every thread)
// per frame and as a share of a core:
//   sleep    waking at 60 Hz deadlines and nothing else;
//   pump     the same, and SDL's event pump;
//   small    and two small rectangles filled and presented, as the main
//            menu's turning orbit needs once its opening is over;
//   whole    and the whole window filled and presented, as a drag needs.
// Run it in a real X window (xvfb-run); it asserts nothing.
#include <chrono>
#include <cstdio>
#include <thread>

#include <SDL.h>
#include <sys/resource.h>

namespace {

constexpr int kWarmFrames = 60;
constexpr int kFrames = 360;
constexpr auto kPeriod = std::chrono::microseconds(16667);

double processCpuUs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec);
    };
    return us(u.ru_utime) + us(u.ru_stime);
}

enum class Step { Sleep, Pump, Small, Whole };

void run(SDL_Window* window, Step step, const char* name)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    auto next = std::chrono::steady_clock::now();
    double start = 0.0;
    for (int f = 0; f < kWarmFrames + kFrames; ++f) {
        if (f == kWarmFrames) {
            start = processCpuUs();
        }
        next += kPeriod;
        std::this_thread::sleep_until(next);
        if (step == Step::Sleep) {
            continue;
        }
        SDL_PumpEvents();
        const auto shade = static_cast<Uint8>(80 + f % 64);
        if (step == Step::Small && surface != nullptr) {
            // About the orbit's ball and star: two boxes of some 60 x 40 pixels.
            const SDL_Rect a{100 + f % 200, 200, 62, 40};
            const SDL_Rect b{240, 300 + f % 100, 40, 42};
            SDL_FillRect(surface, &a, SDL_MapRGB(surface->format, 40, 200, shade));
            SDL_FillRect(surface, &b, SDL_MapRGB(surface->format, 220, 60, shade));
            const SDL_Rect rects[2] = {a, b};
            SDL_UpdateWindowSurfaceRects(window, rects, 2);
        } else if (step == Step::Whole && surface != nullptr) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 230, 236, static_cast<Uint8>(shade + 40)));
            SDL_UpdateWindowSurface(window);
        }
    }
    const double perFrame = (processCpuUs() - start) / kFrames;
    std::printf("   %-6s %.3f ms per frame, %.2f %% of a core\n", name, perFrame / 1000.0,
                100.0 * perFrame / static_cast<double>(kPeriod.count()));
}

} // namespace

int main(int, char**)
{
    // The window surface in main memory, as the game's software renderer has it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "desktop_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 450, 800, SDL_WINDOW_SHOWN);
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "desktop_floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::printf("   video driver %s, %d frames a step\n", SDL_GetCurrentVideoDriver(), kFrames);
    run(window, Step::Sleep, "sleep");
    run(window, Step::Pump, "pump");
    run(window, Step::Small, "small");
    run(window, Step::Whole, "whole");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
