// The desktop game: opens the window, the renderer, the font, the audio and
// the store, builds the runtime, and runs the frame loop. One frame is: SDL
// events into the input tracker, the tick's frame time and input (measured,
// fixed, or from a recording), one runtime tick, painting the draw list,
// screenshots due at this tick, present, then pacing: vsync where the
// renderer has it, else sleeping to a 60 Hz cap so menus do not spin a core.
// A frame whose draw list and view are those already on screen is neither
// painted nor presented: the game keeps ticking on time, and a still screen
// costs almost nothing. On the software renderer, whose window surface keeps
// its pixels, only the parts that changed are repainted and presented (see
// DirtyRegion); an exposed or resized window, or a new view, is repainted
// in full.
//
// A window wider than a phone's 9:16 shows the game as a centred portrait
// column, the margins in the background colour: the game sees the column.
//
// The loop is a class so tests can drive it a frame at a time, push SDL
// events between frames, and read back pixels.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/FilePlay.h"
#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "platform/common/DirtyRegion.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/InputTracker.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/Recording.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/VirtualFinger.h"
#include "platform/desktop/WindowConfig.h"

namespace desktop {

// The `count` names closest to `wanted` (case-blind edit distance), best first,
// for a hint after a mistyped scene name.
std::vector<std::string> nearestNames(const std::string& wanted, const std::vector<std::string>& names,
                                      std::size_t count);

struct FrameStats {
    long long frames = 0;
    double firstFrameMs = -1.0;       // process start to the first present
    long long painted = 0;            // frames painted and presented; the rest showed the same picture
    long long repaintedPixels = 0;    // over all painted frames
    std::vector<double> cpuMs;        // main-thread CPU time of each frame, pacing excluded
    std::vector<double> processCpuMs; // the whole process's CPU time (every thread) of each frame, pacing included
    double meanCpuMs() const { return mean(cpuMs); }
    double percentileCpuMs(double p) const { return percentile(cpuMs, p); }
    static double mean(const std::vector<double>& v);
    static double percentile(const std::vector<double>& v, double p);
};

class App {
public:
    using Clock = std::chrono::steady_clock;

    App(Options options, const engine::Registry& registry, std::ostream& out, std::ostream& err,
        Clock::time_point started = Clock::now());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens everything. Returns 0 when ready, else the exit code after one
    // line on the error stream.
    int init();
    // One frame. False once the run is over (window closed, --frames
    // reached, the recording replayed to its end).
    bool step();
    // Writes the last-frame screenshots, closes the recording, prints the
    // stats; returns the exit code.
    int finish();
    // init, step until done, finish.
    int run();

    // Sleeping to the frame cap; tests switch it off to run fast.
    void setPacing(bool on) { pacing_ = on; }
    // Paints what the window does not show yet, reads the window back as
    // RGBA, and presents.
    std::vector<std::uint8_t> capture(int& width, int& height);
    // The window's pixels as they stand, RGBA (no painting).
    std::vector<std::uint8_t> readBack(int& width, int& height);
    // Whether the software renderer repaints only the changed parts.
    bool partial() const { return partial_; }
    // The window's fullscreen state; F11 and Alt+Enter switch it.
    bool fullscreen() const;
    void toggleFullscreen();
    // The window config as read at start (and last written).
    const WindowConfig& windowConfig() const { return windowConfig_; }
    bool iconSet() const { return iconSet_; }

    engine::Runtime& runtime() { return *runtime_; }
    DesktopPlatform& platform() { return *platform_; }
    SdlAudio& audio() { return *audio_; }
    TextCache& text() { return *text_; }
    const Painter& painter() const { return *painter_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }
    long long ticks() const { return ticks_; }
    const FrameStats& stats() const { return stats_; }
    const engine::InputSnapshot& lastInput() const { return lastInput_; }

private:
    // init()'s steps, in order: each returns 0 to go on, else the exit code
    // after one line on the error stream.
    struct Startup;
    int readBuildList(Startup& s);
    int readReplay();
    int prepareLevelFile(Startup& s);
    int chooseScene(const Startup& s);
    int startSdl();
    int openWindow(Startup& s);
    int openRenderer();
    int openTextAndSound();
    int openStore(Startup& s);
    void chooseLanguageAndSeed(Startup& s);
    int startRecording(const Startup& s);
    int startGame(Startup& s);
    std::function<void(const std::string&)> logger();

    int fail(const std::string& line);
    std::string resolveScenesDir() const;
    void pumpEvents();
    void applyScript();
    // A point of the game's column (its pixels) in output pixels, turned
    // with the picture, as the input tracker wants it.
    engine::Vec2 gameToOutput(engine::Vec2 game) const;
    void setIcon();
    // Notes the windowed size and place (not a fullscreen, maximised or
    // minimised one), and writes them to the window config at the end.
    void keepWindowed();
    void saveWindow();
    void updateMetrics();
    Projection projection() const;
    // Clears the margins beside the column and points drawing into it.
    void beginColumn();
    // Points drawing into the column, margins left alone.
    void pointAtColumn();
    // Paints what the window does not show yet (all of it on a GPU
    // renderer, whose back buffer is undefined after a present); sets
    // rects_. False when nothing needed painting; `force` repaints a GPU
    // frame anyway.
    bool paintFrame(bool force);
    // Keeps `list` as what the window now shows; true when `rects_` was repainted.
    bool painted(const engine::DrawList& list, const Projection& projection);
    // Presents the frame paintFrame() painted: on the software renderer
    // only its rectangles.
    void present();
    long long repaintedPixels() const;
    bool paintAndCapture(const std::vector<std::string>& files);
    // False when `list` would show what the window already shows.
    bool needsPaint(const engine::DrawList& list) const;
    void pace(Clock::time_point frameStart);
    // --level: the file's result after a tick, printed; Menu ends the run.
    void reportLevelFile();

    Options options_;
    const engine::Registry& registry_;
    std::ostream& out_;
    std::ostream& err_;
    Clock::time_point started_;

    bool sdlUp_ = false;
    bool ttfUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::string rendererName_;
    std::string rendererNote_; // why the software renderer was chosen, for --stats
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<DesktopPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
    InputTracker input_;
    VirtualFinger finger_; // keys, wheel and gamepad as a dragging finger
    float lastDt_ = 1.0f / 60.0f;
    bool padsUp_ = false;
    std::vector<SDL_GameController*> pads_;
    bool iconSet_ = false;
    std::string windowDir_;       // where the window config lives; empty: nowhere
    bool rememberWindow_ = false; // an interactive run: its window is written back
    WindowConfig windowConfig_;
    WindowRect windowed_;             // the last windowed size and place
    bool windowedPlaceKnown_ = false; // windowed_ has a real place (not "centred")

    std::string scenesDir_; // the data folder in use
    std::string sceneName_; // --scene by name
    int sceneIndex_ = -1;   // --scene by index
    Recording replay_;
    bool replaying_ = false;
    std::ofstream recordFile_;
    std::unique_ptr<RecordingWriter> recorder_;

    engine::Vec2 output_{0.0f, 0.0f}; // renderer output, pixels
    SDL_Rect column_{0, 0, 0, 0};     // the game's portrait column in the output (all of a narrow one)
    engine::Vec2 screen_{0.0f, 0.0f}; // what the game sees; the last non-empty output
    bool minimised_ = false;
    bool done_ = false;
    bool pacing_ = true;
    long long ticks_ = 0;
    std::size_t nextScript_ = 0;
    Clock::time_point lastFrame_{}; // when the last tick started, or fell due while catching up
    Clock::time_point deadline_{};
    // A picture still this long, with no pointer held, lets the loop sleep
    // until a tick is up to kIdleLag late and then catch up.
    static constexpr std::chrono::milliseconds kIdleAfter{500};
    static constexpr std::chrono::milliseconds kIdleLag{100};
    Clock::time_point lastPainted_{};
    Clock::time_point lastActive_{}; // the last SDL event
    Clock::time_point lastPump_{};   // the last time SDL asked the window system for events
    bool waitBlocks_ = false;        // SDL_WaitEventTimeout blocks for real on this video driver
    bool nominal_ = false;           // ticks take the nominal frame time (catching up after an idle sleep)
    engine::InputSnapshot lastInput_;
    engine::Drawing lastDrawn_; // what the window shows, to skip painting it again
    bool partial_ = false;      // software renderer: repaint only what changed
    bool quiet_ = false;        // the last paint left nothing pending
    platform::DirtyRegion dirty_{platform::DirtyRegion::kFewer};
    // What dirty_ was last told the output shows: the list, with items that
    // drifted by less than a pixel (and so paint the same) where they were.
    engine::Drawing onScreen_;
    engine::DrawList seen_;
    // While a fade covers the window (see Painter::veiled): the list under
    // it, and what of that changed.
    engine::DrawList underList_;
    platform::DirtyRegion underDirty_{platform::DirtyRegion::kFewer};
    bool veiling_ = false;
    bool underValid_ = false;                // the painter's copy shows underList_ as last painted
    std::vector<platform::PixelRect> boxes_; // this frame's item bounds
    std::vector<platform::PixelRect> rects_; // this frame's repainted rectangles, in column pixels
    Projection lastProjection_;
    bool repaint_ = true; // the window needs a picture whatever the draw list (exposed, resized)
    double lastProcessCpuMs_ = -1.0;
    // The share of a core the process used from tick kShareFromTick on, for
    // --stats: start-up and opening animations left out.
    static constexpr long long kShareFromTick = 120;
    Clock::time_point shareWallStart_{};
    double shareCpuStart_ = -1.0;
    FrameStats stats_;
    int exitCode_ = 0;
    std::unique_ptr<fileplay::Results> levelResults_; // --level only
};

} // namespace desktop
