#include "platform/desktop/App.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <random>
#include <thread>

#include <sys/resource.h>

#include <SDL_ttf.h>
#ifdef TIVORRA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "app/FilePlay.h"
#include "app/GameClasses.h"
#include "engine/SceneLoader.h"
#include "platform/common/DataDir.h"
#include "platform/common/Icon.h"
#include "platform/common/SqliteStore.h"
#include "platform/desktop/GameData.h"
#include "platform/desktop/Image.h"

namespace desktop {

namespace {

constexpr double kCapHz = 60.0;
// The launcher's StartupWMClass, and on Wayland its desktop file's name.
constexpr const char* kWindowClass = "Tivorra";
constexpr const char* kAppId = "example.tivorra.Tivorra";
constexpr int kIconSize = 64;
constexpr float kNominalDt = 1.0f / 60.0f;

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double peakResidentMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // Linux gives kilobytes
}

// The GL renderer's name when the renderer draws through an OpenGL that is
// a CPU rasterizer (Mesa's llvmpipe, softpipe, swrast); empty otherwise.
std::string softwareGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string(info.name).rfind("opengl", 0) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
        return "";
    }
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return "";
    }
    const std::string gl(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast"}) {
        if (gl.find(cpu) != std::string::npos) {
            return gl;
        }
    }
    return "";
}

#ifdef TIVORRA_HAVE_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...)
{
}
#endif

// A GPU the OpenGL drivers could use: a DRM render node or NVIDIA's own
// device. LIBGL_ALWAYS_SOFTWARE asks Mesa for its CPU rasterizer anyway.
bool gpuDevicePresent()
{
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft != nullptr && soft[0] != '\0' && soft[0] != '0') {
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) {
        return true;
    }
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind("renderD", 0) == 0) {
            return true;
        }
    }
    return false;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

bool isWhole(const std::string& s)
{
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<std::string> nearestNames(const std::string& wanted, const std::vector<std::string>& names,
                                      std::size_t count)
{
    // Case-blind edit distance, so "level_3" and "Levle_3" both find Level_3.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string a = lower(wanted);
    std::vector<std::pair<std::size_t, std::size_t>> scored; // distance, index
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string b = lower(names[k]);
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) {
            row[j] = j;
        }
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                const std::size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        scored.emplace_back(row[b.size()], k);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (std::size_t k = 0; k < scored.size() && k < count; ++k) {
        out.push_back(names[scored[k].second]);
    }
    return out;
}

double FrameStats::mean(const std::vector<double>& v)
{
    if (v.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (double x : v) {
        sum += x;
    }
    return sum / static_cast<double>(v.size());
}

double FrameStats::percentile(const std::vector<double>& v, double p)
{
    if (v.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<std::size_t>(std::ceil(rank))];
}

App::App(Options options, const engine::Registry& registry, std::ostream& out, std::ostream& err,
         Clock::time_point started)
    : options_(std::move(options)), registry_(registry), out_(out), err_(err), started_(started)
{
}

App::~App()
{
    // The runtime's destroyed hooks may still play sounds or read the store,
    // so it goes before the platform, the audio and SDL.
    runtime_.reset();
    platform_.reset();
    audio_.reset();
    painter_.reset();
    text_.reset();
    for (SDL_GameController* pad : pads_) {
        SDL_GameControllerClose(pad);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (ttfUp_) {
        TTF_Quit();
    }
    if (sdlUp_) {
        SDL_Quit();
    }
}

int App::fail(const std::string& line)
{
    err_ << "tivorra: " << line << '\n';
    return 1;
}

std::string App::resolveScenesDir() const
{
    if (!options_.scenesDir.empty()) {
        return options_.scenesDir;
    }
    std::string binaryDir;
    if (char* base = SDL_GetBasePath()) {
        binaryDir = base;
        SDL_free(base);
    }
    return findDataFolder(dataFolderCandidates(binaryDir, std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                                               std::getenv("HOME")));
}

// What init()'s steps hand on to the ones after them.
struct App::Startup {
    engine::BuildList build;
    fileplay::Slot levelSlot; // --level: the campaign level whose place the file takes
    std::string levelText;
    int width = 0; // the window as opened, in points
    int height = 0;
    std::string driver; // SDL's video driver
    std::unique_ptr<engine::Store> store;
    std::string language;
    std::uint32_t seed = 0;
};

std::function<void(const std::string&)> App::logger()
{
    return [this](const std::string& line) { err_ << line << '\n'; };
}

int App::init()
{
    Startup s;
    if (const int code = readBuildList(s)) {
        return code;
    }
    if (const int code = readReplay()) {
        return code;
    }
    if (const int code = prepareLevelFile(s)) {
        return code;
    }
    if (const int code = chooseScene(s)) {
        return code;
    }
    if (const int code = startSdl()) {
        return code;
    }
    if (const int code = openWindow(s)) {
        return code;
    }
    if (const int code = openRenderer()) {
        return code;
    }
    if (const int code = openTextAndSound()) {
        return code;
    }
    if (const int code = openStore(s)) {
        return code;
    }
    chooseLanguageAndSeed(s);
    if (const int code = startRecording(s)) {
        return code;
    }
    return startGame(s);
}

int App::readBuildList(Startup& s)
{
    scenesDir_ = resolveScenesDir();
    const std::string& scenes = scenesDir_;
    if (scenes.empty()) {
        return fail("no game data found (looked in ../share/tivorra beside the binary and in the XDG data folders; "
                    "name the scene folder with --scenes DIR)");
    }
    {
        std::ifstream in(scenes + "/build.json", std::ios::binary);
        if (!in) {
            return fail("no build.json in " + scenes + " (name the scene folder with --scenes DIR)");
        }
        std::ostringstream text;
        text << in.rdbuf();
        try {
            s.build = engine::parseBuildList(scenes + "/build.json", text.str());
        } catch (const engine::SceneError& e) {
            return fail(std::string("scene: ") + e.what());
        }
    }
    return 0;
}

int App::readReplay()
{
    if (!options_.replayFile.empty()) {
        std::ifstream in(options_.replayFile, std::ios::binary);
        if (!in) {
            return fail("cannot read the recording " + options_.replayFile);
        }
        try {
            replay_ = readRecording(in, options_.replayFile);
        } catch (const RecordingError& e) {
            return fail(e.what());
        }
        if (replay_.ticks.empty()) {
            return fail(options_.replayFile + ": the recording holds no ticks");
        }
        replaying_ = true;
    }
    return 0;
}

// --level: the file plays in a campaign level's place (fileplay), served
// as that level's file, on a store that keeps the campaign untouched.
int App::prepareLevelFile(Startup& s)
{
    if (!options_.levelFile.empty()) {
        try {
            const fileplay::Prepared p = fileplay::prepareFile(options_.levelFile);
            s.levelSlot = fileplay::slot(s.build);
            s.levelText = p.text;
            if (p.rewardDropped) {
                out_ << "level: " << options_.levelFile
                     << ": its reward line is left out: a level played from a file grants no credits\n";
            }
        } catch (const engine::SceneError& e) {
            return fail(e.what());
        }
    }
    return 0;
}

int App::chooseScene(const Startup& s)
{
    const std::string scene = replaying_ ? replay_.scene : options_.scene;
    if (!scene.empty()) {
        const int count = static_cast<int>(s.build.scenes.size());
        if (isWhole(scene)) {
            sceneIndex_ = std::stoi(scene);
            if (sceneIndex_ >= count) {
                err_ << "tivorra: --scene " << scene << ": the build list has " << count << " scenes (0 to "
                     << count - 1 << ")\n";
                return 2;
            }
        } else {
            const bool known = std::any_of(s.build.scenes.begin(), s.build.scenes.end(),
                                           [&](const engine::SceneEntry& e) { return e.name == scene; });
            if (!known) {
                std::vector<std::string> all;
                for (const engine::SceneEntry& e : s.build.scenes) {
                    all.push_back(e.name);
                }
                std::string names;
                for (const std::string& n : nearestNames(scene, all, 3)) {
                    names += (names.empty() ? "" : ", ") + n;
                }
                err_ << "tivorra: --scene " << scene << ": no such scene (nearest: " << names << "; or an index 0 to "
                     << count - 1 << ")\n";
                return 2;
            }
            sceneName_ = scene;
        }
    }
    return 0;
}

int App::startSdl()
{
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers arrive as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "Tivorra");
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = askedDriver != nullptr && askedDriver[0] != '\0';
    auto envSet = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && v[0] != '\0';
    };
    const std::string noDisplay = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without one, set "
                                  "SDL_VIDEODRIVER=offscreen (and SDL_AUDIODRIVER=dummy)";
    if (!driverAsked && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        // Said before SDL starts, so its drivers' own probing messages do not
        // come first. A console driver (kmsdrm) is still there for the asking.
        return fail(noDisplay);
    }
    // The window's class, which shells match to the launcher
    // (StartupWMClass on X11, the desktop file's name on Wayland). SDL reads
    // these from the environment; a value the caller set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("no display (") + SDL_GetError() +
                    "); to run without one, set SDL_VIDEODRIVER=offscreen (and SDL_AUDIODRIVER=dummy)");
    }
    sdlUp_ = true;
    {
        // Debian's SDL falls back to its offscreen driver when there is no
        // display, which would leave the game running unseen until killed.
        // Those drivers are only for a caller that names them.
        const char* current = SDL_GetCurrentVideoDriver();
        const std::string chosen = current != nullptr ? current : "";
        if ((chosen == "offscreen" || chosen == "dummy") && !driverAsked) {
            return fail("no display (none of the display drivers could start); to run without one, set "
                        "SDL_VIDEODRIVER=offscreen (and SDL_AUDIODRIVER=dummy)");
        }
    }
    if (TTF_Init() != 0) {
        return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    ttfUp_ = true;

    // A gamepad is one more way to drag; without the subsystem the game
    // simply has none.
    padsUp_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return 0;
}

int App::openWindow(Startup& s)
{
    int& w = s.width;
    int& h = s.height;
    w = options_.width;
    h = options_.height;
    if (replaying_ && !options_.sizeGiven) {
        w = static_cast<int>(replay_.ticks.front().screen.x);
        h = static_cast<int>(replay_.ticks.front().screen.y);
    }
    s.driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const std::string& driver = s.driver;
    // On a real display the window is never smaller than a playable column;
    // the offscreen drivers of tests and screenshots take any size.
    const bool onDisplay = driver != "offscreen" && driver != "dummy";
    const auto log = logger();
    // The window as the player last left it, unless this run replays or is
    // told its size: the window config lives in the data folder, apart from
    // the store.
    windowDir_ = replaying_ && options_.dataDir.empty() ? "" : platform::dataDir(options_.dataDir);
    rememberWindow_ = !windowDir_.empty() && !replaying_ && options_.frames == 0 && options_.script.empty();
    windowConfig_ = windowDir_.empty() ? WindowConfig{} : readWindowConfig(windowDir_, log);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (!options_.sizeGiven && !replaying_) {
        std::vector<WindowRect> displays;
        for (int d = 0; onDisplay && d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect usable{};
            if (SDL_GetDisplayUsableBounds(d, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                displays.push_back(WindowRect{usable.x, usable.y, usable.w, usable.h});
            }
        }
        if (!displays.empty()) {
            const WindowRect r = placeWindow(windowConfig_, displays);
            x = r.x;
            y = r.y;
            w = r.w;
            h = r.h;
        } else if (windowConfig_.hasSize) {
            // No display to fit (the offscreen drivers): the remembered size as it is.
            w = windowConfig_.rect.w;
            h = windowConfig_.rect.h;
        }
    }
    if (onDisplay) {
        w = std::max(w, kMinWindowWidth);
        h = std::max(h, kMinWindowHeight);
    }
    const bool fullscreen = options_.fullscreen || (!replaying_ && windowConfig_.fullscreen);
    window_ = SDL_CreateWindow("Tivorra", x, y, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                   (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window_ == nullptr) {
        return fail(std::string("no display: cannot open a window (") + SDL_GetError() +
                    "); to run without one, set SDL_VIDEODRIVER=offscreen");
    }
    if (onDisplay) {
        SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    }
    windowed_ = WindowRect{x, y, w, h};
    if (x == SDL_WINDOWPOS_CENTERED || fullscreen) {
        windowedPlaceKnown_ = false;
    } else {
        windowedPlaceKnown_ = true;
    }
    setIcon();
    return 0;
}

int App::openRenderer()
{
    const char* askedRenderer = std::getenv("SDL_RENDER_DRIVER");
    const bool rendererAsked = askedRenderer != nullptr && askedRenderer[0] != '\0';
    bool software = options_.software;
    if (!software && !rendererAsked && !gpuDevicePresent()) {
        // No GPU device node: OpenGL could only be Mesa's CPU rasterizer, and
        // merely starting it costs a few hundred milliseconds and 70 MB.
        software = true;
        rendererNote_ = " (no GPU device)";
    }
    if (!software) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer_ != nullptr && !software) {
        const std::string gl = softwareGl(renderer_);
        if (!gl.empty() && !rendererAsked) {
            // OpenGL drawn on the CPU costs several times SDL's own software
            // renderer for the same picture, in CPU and in memory.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            rendererNote_ = " (the only OpenGL here is " + gl + ")";
        }
    }
    if (renderer_ == nullptr) {
        // Drawing on the CPU: present through the window system's own
        // framebuffer, not through an OpenGL texture, which without a GPU
        // is one more software copy per frame.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        return fail(std::string("cannot create a renderer: ") + SDL_GetError());
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name != nullptr ? info.name : "?";
    // The software renderer reports vsync on some drivers but never waits
    // for the display; only a GPU renderer's vsync paces the loop.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && rendererName_ != "software";
    // The software renderer draws into the window's own surface, which keeps
    // its pixels between frames, so only what changed needs painting.
    partial_ = rendererName_ == "software" && !options_.fullRepaint;
    return 0;
}

int App::openTextAndSound()
{
    std::string fontError;
    text_ = TextCache::open(renderer_, options_.fontFile.empty() ? findDefaultFont() : options_.fontFile, fontError);
    if (!text_) {
        return fail(fontError);
    }
    text_->setLog(logger());
    painter_ = std::make_unique<Painter>(renderer_, *text_, Painter::modeFor(renderer_));
#ifdef TIVORRA_HAVE_ALSA
    // The game says in one line of its own when there is no audio device.
    snd_lib_error_set_handler(quietAlsa);
#endif
    audio_ = std::make_unique<SdlAudio>(logger());
    return 0;
}

int App::openStore(Startup& s)
{
    std::unique_ptr<engine::Store>& store = s.store;
    if (replaying_ && options_.dataDir.empty()) {
        store = std::make_unique<engine::MemoryStore>();
    } else {
        const std::string dir = platform::dataDir(options_.dataDir);
        if (replaying_ && std::filesystem::exists(platform::storePath(dir))) {
            return fail("--replay: " + platform::storePath(dir) +
                        " already exists; give --data-dir a folder with no store, or leave it out to replay in memory");
        }
        if (dir.empty() || !platform::ensureDir(dir)) {
            err_ << "store: no usable data folder; keeping the store in memory\n";
            store = std::make_unique<engine::MemoryStore>();
        } else {
            store = std::make_unique<platform::SqliteStore>(platform::storePath(dir));
        }
    }
    if (replaying_) {
        for (const auto& [key, value] : replay_.store) {
            store->set(key, value);
        }
        store->flush();
    } else if (!sceneName_.empty() || sceneIndex_ >= 0) {
        // Opening a scene directly skips the start-up scene; a store it never
        // saw gets its repairs first, or a level would read zeros.
        repairStoreIfFresh(*store, static_cast<int>(s.build.scenes.size()));
    }
    if (!s.levelText.empty()) {
        auto play = std::make_unique<fileplay::PlayStore>(std::move(store), s.levelSlot.index);
        levelResults_ = std::make_unique<fileplay::Results>(play->real(), s.levelText, s.levelSlot.index);
        store = std::move(play);
    }
    return 0;
}

void App::chooseLanguageAndSeed(Startup& s)
{
    std::string& language = s.language;
    language = "en";
    if (replaying_) {
        language = replay_.language;
    } else if (!options_.language.empty()) {
        language = baseLanguage(options_.language);
    } else {
        language = preferredLanguage();
    }
    std::uint32_t& seed = s.seed;
    seed = 0;
    if (replaying_) {
        seed = replay_.seed;
    } else if (options_.seed) {
        seed = *options_.seed;
    } else {
        seed = std::random_device{}();
    }
}

int App::startRecording(const Startup& s)
{
    if (!options_.recordFile.empty()) {
        recordFile_.open(options_.recordFile, std::ios::binary | std::ios::trunc);
        if (!recordFile_) {
            return fail("--record: cannot write " + options_.recordFile);
        }
        Recording header;
        header.seed = s.seed;
        header.language = s.language;
        header.scene = options_.scene;
        header.store = s.store->snapshot();
        recorder_ = std::make_unique<RecordingWriter>(recordFile_, header);
    }
    return 0;
}

int App::startGame(Startup& s)
{
    platform_ =
        std::make_unique<DesktopPlatform>(scenesDir_, std::move(s.store), *audio_, s.language, s.seed, logger());
    platform_->setOpenLinks(!options_.noLinks);
    platform_->setReducedMotion(!replaying_ && windowConfig_.reducedMotion);
    if (!s.levelText.empty()) {
        platform_->serveFile(s.levelSlot.file, s.levelText);
    }
    updateMetrics();
    if (output_.x < 1.0f || output_.y < 1.0f) {
        screen_ = engine::Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    platform_->beginTick(0.0f, engine::InputSnapshot{}, replaying_ ? replay_.ticks.front().screen : screen_);
    runtime_ = std::make_unique<engine::Runtime>(*platform_, registry_, sceneName_);
    if (!runtime_->buildListOk()) {
        return fail("no playable scenes in " + scenesDir_);
    }
    if (sceneIndex_ >= 0) {
        runtime_->loadScene(sceneIndex_);
    }
    lastFrame_ = Clock::now();
    deadline_ = lastFrame_;
    lastPainted_ = lastFrame_;
    lastActive_ = lastFrame_;
    // SDL_WaitEventTimeout sleeps in the window system's own wait on these
    // drivers; on the others it polls every millisecond, worse than a sleep.
    waitBlocks_ = s.driver == "x11" || s.driver == "wayland";
    return 0;
}

void App::updateMetrics()
{
    int ow = 0;
    int oh = 0;
    int ww = 0;
    int wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    output_ = {static_cast<float>(ow), static_cast<float>(oh)};
    column_ = SDL_Rect{0, 0, ow, oh};
    if (ow > 0 && oh > 0 && static_cast<long long>(ow) * 16 > static_cast<long long>(oh) * 9) {
        const int cw = std::max(1, static_cast<int>(std::lround(static_cast<double>(oh) * 9.0 / 16.0)));
        column_ = SDL_Rect{(ow - cw) / 2, 0, cw, oh};
    }
    const engine::Vec2 perPoint{ww > 0 ? output_.x / static_cast<float>(ww) : 1.0f,
                                wh > 0 ? output_.y / static_cast<float>(wh) : 1.0f};
    input_.setMetrics(perPoint, output_);
    if (output_.x >= 1.0f && output_.y >= 1.0f) {
        // A minimised window reports nothing: the game keeps the last size.
        screen_ = {static_cast<float>(column_.w), static_cast<float>(column_.h)};
    }
    minimised_ = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void App::pumpEvents()
{
    // SDL_PollEvent asks the window system again on every call, the last,
    // empty one included; one pump, then the queue. Ticks run back to back
    // while catching up share the pump of the first.
    const Clock::time_point now = Clock::now();
    if (now - lastPump_ >= std::chrono::milliseconds(2)) {
        SDL_PumpEvents();
        lastPump_ = now;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        lastActive_ = now;
        if (e.type == SDL_QUIT) {
            done_ = true;
        }
        if (e.type == SDL_WINDOWEVENT) {
            // Sizes and the minimised state change only with a window event,
            // so SDL is not asked for them every frame.
            updateMetrics();
        }
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            repaint_ = true; // exposed, resized, shown again: the window may hold nothing of ours
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                keepWindowed();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                finger_.focusLost();
            }
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
            (e.key.keysym.sym == SDLK_F11 || ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                              (e.key.keysym.mod & KMOD_ALT)))) {
            toggleFullscreen();
            continue; // not also a key of the game
        }
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_.push_back(pad);
            }
        } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
            }
        }
        finger_.handle(e);
        input_.handle(e);
    }
}

void App::applyScript()
{
    const long long tick = ticks_ + 1;
    for (; nextScript_ < options_.script.size() && options_.script[nextScript_].tick <= tick; ++nextScript_) {
        const ScriptEvent& ev = options_.script[nextScript_];
        // Scripts speak in the game's frame: world units through the view as
        // it stands, or the game's pixels; the tracker wants output pixels.
        const engine::Vec2 px = gameToOutput(ev.pixels ? ev.at : runtime_->view().worldToScreen(ev.at));
        switch (ev.kind) {
        case ScriptEvent::Kind::Press:
            input_.press(px);
            break;
        case ScriptEvent::Kind::Move:
            input_.move(px);
            break;
        case ScriptEvent::Kind::Release:
            input_.release();
            break;
        case ScriptEvent::Kind::Back:
            input_.back();
            break;
        case ScriptEvent::Kind::Focus:
            input_.focusLost();
            break;
        case ScriptEvent::Kind::Pause:
            input_.appPaused();
            break;
        }
    }
}

engine::Vec2 App::gameToOutput(engine::Vec2 game) const
{
    const auto cw = static_cast<float>(column_.w);
    const auto ch = static_cast<float>(column_.h);
    engine::Vec2 px{static_cast<float>(column_.x) + (screen_.x > 0.0f ? game.x * cw / screen_.x : game.x),
                    static_cast<float>(column_.y) + (screen_.y > 0.0f ? game.y * ch / screen_.y : game.y)};
    if (platform_->upsideDown()) {
        px = {output_.x - px.x, output_.y - px.y};
    }
    return px;
}

void App::setIcon()
{
    const std::vector<std::uint8_t> rgb = icon::renderPixels(kIconSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr || rgb.size() != static_cast<std::size_t>(kIconSize) * kIconSize * 3) {
        SDL_FreeSurface(surface);
        return; // the window manager's own icon, then
    }
    for (int row = 0; row < kIconSize; ++row) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                    rgb.data() + static_cast<std::size_t>(row) * kIconSize * 3,
                    static_cast<std::size_t>(kIconSize) * 3);
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    iconSet_ = true;
}

bool App::fullscreen() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void App::toggleFullscreen()
{
    if (!fullscreen()) {
        keepWindowed();
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Back to the size and place noted before, which not every driver
        // restores by itself.
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_.w > 0 && windowed_.h > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        }
        if (windowedPlaceKnown_) {
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }
    updateMetrics();
    repaint_ = true;
}

void App::keepWindowed()
{
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
        return; // not the size to come back to
    }
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    windowedPlaceKnown_ = true;
}

void App::saveWindow()
{
    if (!rememberWindow_ || window_ == nullptr) {
        return;
    }
    keepWindowed();
    WindowConfig c = windowConfig_;
    c.hasSize = windowed_.w > 0 && windowed_.h > 0;
    c.rect = windowed_;
    c.hasPlace = windowedPlaceKnown_;
    c.fullscreen = fullscreen();
    if (c == windowConfig_) {
        return; // nothing to write
    }
    auto log = [this](const std::string& line) { err_ << line << '\n'; };
    if (platform::ensureDir(windowDir_) && writeWindowConfig(windowDir_, c, log)) {
        windowConfig_ = c;
    }
}

Projection App::projection() const
{
    Projection p;
    p.view = runtime_->view();
    p.output = {static_cast<float>(column_.w), static_cast<float>(column_.h)};
    p.upsideDown = platform_->upsideDown();
    return p;
}

void App::beginColumn()
{
    SDL_RenderSetViewport(renderer_, nullptr);
    if (column_.w < static_cast<int>(output_.x) || column_.h < static_cast<int>(output_.y)) {
        SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(renderer_);
        SDL_RenderSetViewport(renderer_, &column_);
    }
}

void App::pointAtColumn()
{
    const bool narrower = column_.w < static_cast<int>(output_.x) || column_.h < static_cast<int>(output_.y);
    SDL_RenderSetViewport(renderer_, narrower ? &column_ : nullptr);
}

bool App::paintFrame(bool force)
{
    // Nothing ticks while a frame is painted, so the runtime's own list serves.
    const engine::DrawList& list = runtime_->drawList();
    const Projection p = projection();
    const platform::PixelRect whole{0, 0, column_.w, column_.h};
    if (!partial_) {
        // A frame with a bake or a label texture still due is painted again,
        // as the partial repaint does, so both settle on the same pixels.
        if (!force && !repaint_ && quiet_ && !needsPaint(list)) {
            return false;
        }
        beginColumn();
        quiet_ = painter_->paint(list, p);
        rects_.assign(1, whole);
    } else {
        // The window keeps its pixels: a frame that looks like the last one
        // (and has no bake or label texture pending) paints nothing.
        if (!repaint_ && quiet_ && !needsPaint(list)) {
            return false;
        }
        const Projection framed = painter_->framed(p);
        const auto measure = [this, &framed](const engine::DrawItem& item) {
            boxes_.push_back(painter_->bounds(item, framed));
            return boxes_.back();
        };
        // Only over a settled picture: while bakes are still due, items
        // change their pixels where nothing marks them as changed.
        if (quiet_ && !repaint_ && painter_->veiled(list, p)) {
            // Under a fade only what changed beneath it is repainted, into
            // the painter's copy; the fade then goes over the whole window.
            underList_.assign(list.begin(), list.end() - 1);
            if (!veiling_ || painter_->veilStale(framed)) {
                underDirty_.invalidate();
                underValid_ = false;
            }
            veiling_ = true;
            boxes_.clear();
            const std::vector<platform::PixelRect>& dirty = underDirty_.update(underList_, framed, measure);
            rects_.assign(dirty.begin(), dirty.end());
            dirty_.invalidate(); // the first frame painted as usual is painted whole
            onScreen_.clear();
            const bool everywhere = rects_.size() == 1 && rects_.front() == whole;
            if (!everywhere || !underValid_) {
                if (!underValid_) {
                    rects_.assign(1, whole);
                }
                if (!rects_.empty() && rects_.front() == whole) {
                    beginColumn(); // the margins too
                } else {
                    pointAtColumn();
                }
                quiet_ = painter_->paintVeiled(list, underList_, p, boxes_, rects_);
                underValid_ = true;
                rects_.assign(1, whole);
                return painted(list, p);
            }
            // Changed everywhere beneath the fade as well (the view zooms):
            // painted as any frame is, and the copy made again when it is
            // next of use.
            underValid_ = false;
        } else if (veiling_) {
            veiling_ = false;
            underValid_ = false;
            painter_->dropVeil();
        }
        if (repaint_) {
            dirty_.invalidate();
        }
        boxes_.clear();
        painter_->samePlaces(list, onScreen_, p, seen_);
        const std::vector<platform::PixelRect>& dirty = dirty_.update(seen_, framed, measure);
        engine::keepDrawing(seen_, onScreen_);
        rects_.assign(dirty.begin(), dirty.end());
        const bool full = rects_.size() == 1 && rects_.front() == whole;
        if (full) {
            beginColumn(); // the margins too
        } else {
            pointAtColumn();
        }
        quiet_ = painter_->paintRects(list, p, boxes_, rects_);
    }
    return painted(list, p);
}

bool App::painted(const engine::DrawList& list, const Projection& p)
{
    engine::keepDrawing(list, lastDrawn_);
    lastProjection_ = p;
    repaint_ = false;
    return !rects_.empty();
}

void App::present()
{
    lastPainted_ = Clock::now();
    ++stats_.painted;
    stats_.repaintedPixels += repaintedPixels();
    if (stats_.firstFrameMs < 0.0) {
        stats_.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    }
    const bool full = rects_.size() == 1 && rects_.front() == platform::PixelRect{0, 0, column_.w, column_.h};
    if (!partial_ || full) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // SDL_RenderPresent would copy the whole window surface to the screen.
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> out;
    out.reserve(rects_.size());
    for (const platform::PixelRect& r : rects_) {
        out.push_back(SDL_Rect{column_.x + r.x0, column_.y + r.y0, r.x1 - r.x0, r.y1 - r.y0});
    }
    SDL_UpdateWindowSurfaceRects(window_, out.data(), static_cast<int>(out.size()));
}

long long App::repaintedPixels() const
{
    long long n = 0;
    for (const platform::PixelRect& r : rects_) {
        n += r.area();
    }
    return n;
}

std::vector<std::uint8_t> App::readBack(int& width, int& height)
{
    width = static_cast<int>(output_.x);
    height = static_cast<int>(output_.y);
    std::vector<std::uint8_t> pixels;
    if (width < 1 || height < 1) {
        return pixels;
    }
    SDL_RenderSetViewport(renderer_, nullptr); // the whole window, margins too
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) {
        err_ << "screenshot: cannot read the frame: " << SDL_GetError() << '\n';
        pixels.clear();
    }
    return pixels;
}

std::vector<std::uint8_t> App::capture(int& width, int& height)
{
    // Read before the present: a GPU renderer's back buffer is undefined after it.
    const bool painted = output_.x >= 1.0f && output_.y >= 1.0f && paintFrame(true);
    std::vector<std::uint8_t> pixels = readBack(width, height);
    if (painted) {
        present();
    }
    return pixels;
}

bool App::paintAndCapture(const std::vector<std::string>& files)
{
    if (files.empty()) {
        return true;
    }
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> pixels = capture(w, h);
    bool ok = !pixels.empty();
    for (const std::string& f : files) {
        std::string error;
        if (!ok || !writeImage(f, w, h, pixels, error)) {
            err_ << (error.empty() ? "screenshot: no frame to write to " + f : error) << '\n';
            exitCode_ = 1;
        }
    }
    return ok;
}

void App::reportLevelFile()
{
    char line[128];
    switch (levelResults_->afterTick(*runtime_)) {
    case fileplay::Results::Event::Won:
        std::snprintf(line, sizeof line, "level: won in %.2f s (best %.2f s)",
                      static_cast<double>(levelResults_->lastSeconds()), levelResults_->best() / 100.0);
        out_ << line << std::endl;
        break;
    case fileplay::Results::Event::Lost:
        out_ << "level: ball lost" << std::endl;
        break;
    case fileplay::Results::Event::Menu:
        // The campaign's menu has nothing to do with the file: the game ends.
        done_ = true;
        break;
    case fileplay::Results::Event::Again:
    case fileplay::Results::Event::None:
        break;
    }
}

bool App::step()
{
    if (done_ || !runtime_) {
        return false;
    }
    const Clock::time_point frameStart = Clock::now();
    const double cpuStart = options_.stats ? threadCpuMs() : 0.0;
    pumpEvents();
    if (done_) {
        return false;
    }
    applyScript();
    if (!replaying_) {
        // The last tick's frame time is near enough for the drag's length.
        finger_.advance(options_.fixedDt ? *options_.fixedDt : lastDt_,
                        {static_cast<float>(column_.w), static_cast<float>(column_.h)}, input_,
                        [this](engine::Vec2 game) { return gameToOutput(game); });
    }

    float dt = kNominalDt;
    engine::InputSnapshot input = input_.poll(platform_->upsideDown());
    input.pointer.x -= static_cast<float>(column_.x); // into the column the game sees
    input.pointer.y -= static_cast<float>(column_.y);
    engine::Vec2 screen = screen_;
    if (replaying_) {
        const RecordedTick& t = replay_.ticks[static_cast<std::size_t>(ticks_)];
        dt = t.dt;
        input = t.input;
        screen = t.screen;
    } else if (options_.fixedDt) {
        dt = *options_.fixedDt;
    } else if (ticks_ > 0 && !nominal_) {
        dt = std::chrono::duration<float>(frameStart - lastFrame_).count();
    }
    if (ticks_ > 0 && nominal_) {
        // Ticks run after a long sleep keep the times they fell due at (and
        // the nominal frame time, unless a replay or --fixed-dt gives one).
        lastFrame_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kNominalDt));
    } else {
        lastFrame_ = frameStart;
    }
    lastDt_ = dt;
    if (recorder_) {
        recorder_->tick(RecordedTick{dt, input, screen});
    }
    lastInput_ = input;
    platform_->beginTick(dt, input, screen);
    runtime_->tick();
    ++ticks_;
    if (levelResults_) {
        reportLevelFile();
    }
    audio_->update(SDL_GetTicks64());

    std::vector<std::string> shots;
    for (const Screenshot& s : options_.screenshots) {
        if (s.tick == ticks_) {
            shots.push_back(s.file);
        }
    }
    // While catching up after an idle sleep, a tick whose successor is due
    // already is not painted: the last of the run paints the picture.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kNominalDt));
    const bool catchingUp = pacing_ && nominal_ && Clock::now() >= lastFrame_ + period;
    if (output_.x >= 1.0f && output_.y >= 1.0f && (!minimised_ || !shots.empty()) && (!catchingUp || !shots.empty())) {
        if (shots.empty()) {
            if (paintFrame(false)) {
                present();
            }
        } else {
            paintAndCapture(shots);
        }
    }
    ++stats_.frames;
    if (options_.stats) {
        stats_.cpuMs.push_back(threadCpuMs() - cpuStart);
        // Every thread (a GL driver's among them), from frame start to frame
        // start, so work done while the main thread sleeps counts too.
        const double now = processCpuMs();
        if (lastProcessCpuMs_ >= 0.0) {
            stats_.processCpuMs.push_back(now - lastProcessCpuMs_);
        }
        lastProcessCpuMs_ = now;
        if (ticks_ == kShareFromTick) {
            shareWallStart_ = Clock::now();
            shareCpuStart_ = now;
        }
    }
    if ((options_.frames > 0 && ticks_ >= options_.frames) ||
        (replaying_ && ticks_ >= static_cast<long long>(replay_.ticks.size()))) {
        done_ = true;
    }
    if (!done_) {
        pace(frameStart);
    }
    return !done_;
}

bool App::needsPaint(const engine::DrawList& list) const
{
    if (repaint_ || !engine::sameDrawing(lastDrawn_, list)) {
        return true;
    }
    const Projection p = projection();
    const Projection& q = lastProjection_;
    return p.upsideDown != q.upsideDown || p.output.x != q.output.x || p.output.y != q.output.y ||
           p.view.center.x != q.view.center.x || p.view.center.y != q.view.center.y ||
           p.view.halfHeight != q.view.halfHeight || p.view.screen.x != q.view.screen.x ||
           p.view.screen.y != q.view.screen.y;
}

void App::pace(Clock::time_point frameStart)
{
    if (!pacing_) {
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kCapHz));
    const Clock::time_point now = Clock::now();
    // With vsync the present waited for the display. A present that came
    // back at once (a hidden window, a driver that ignores the request) falls
    // through to the cap.
    if (vsync_ && !minimised_ && now - frameStart > std::chrono::milliseconds(4)) {
        deadline_ = now;
        nominal_ = false; // the next tick measures its time from the last one's
        return;
    }
    if (nominal_ && lastFrame_ + period < now - 3 * kIdleLag) {
        // Far behind (a stall, a suspend): one tick of the measured time
        // rather than a long run of catching up.
        nominal_ = false;
        deadline_ = now;
        return;
    }
    if (nominal_) {
        // Catching up after an idle sleep: the ticks keep the nominal frame
        // time, so the deadlines follow the game's own clock.
        deadline_ = lastFrame_ + period;
    } else {
        deadline_ += period;
    }
    if (deadline_ < now - period && !nominal_) {
        deadline_ = now; // far behind (a stall): start afresh rather than rush
        return;
    }
    if (deadline_ <= now) {
        return; // due already: run it at once
    }
    const bool still = now - std::max(lastPainted_, lastActive_) >= kIdleAfter && !lastInput_.held;
    if (still && waitBlocks_) {
        // Nothing has moved for a while: sleep until this tick is kIdleLag
        // late (or an event comes), then run the ticks that fell due back
        // to back. Each wake-up costs more than a tick of a still screen.
        nominal_ = true;
        const auto wake = deadline_ + kIdleLag;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        if (ms > 0) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        }
        return;
    }
    if (nominal_) {
        // Caught up: back to one tick per wake-up, timed by the clock.
        nominal_ = false;
    }
    std::this_thread::sleep_until(deadline_);
}

int App::finish()
{
    if (!runtime_) {
        return exitCode_ != 0 ? exitCode_ : 1;
    }
    std::vector<std::string> last;
    for (const Screenshot& s : options_.screenshots) {
        if (s.tick == 0) {
            last.push_back(s.file);
        } else if (s.tick > ticks_) {
            err_ << "screenshot: the run ended at tick " << ticks_ << ", before tick " << s.tick << " for " << s.file
                 << '\n';
            exitCode_ = 1;
        }
    }
    paintAndCapture(last);
    saveWindow();
    if (recorder_) {
        recordFile_.flush();
        if (!recorder_->good()) {
            err_ << "--record: writing " << options_.recordFile << " failed; the recording is incomplete\n";
            exitCode_ = 1;
        }
    }
    if (options_.stats) {
        const auto flags = out_.flags();
        out_ << std::fixed << std::setprecision(2);
        out_ << "stats: frames " << stats_.frames << ", renderer " << rendererName_ << rendererNote_
             << (vsync_ ? " with vsync" : ", paced by a 60 Hz cap") << ", output " << static_cast<int>(output_.x) << "x"
             << static_cast<int>(output_.y) << '\n';
        out_ << "stats: data " << scenesDir_ << '\n';
        out_ << "stats: first frame " << stats_.firstFrameMs << " ms after start\n";
        out_ << "stats: frames painted " << stats_.painted << " (the others showed the picture already on screen)\n";
        out_ << "stats: repainted pixels per painted frame mean "
             << (stats_.painted > 0 ? stats_.repaintedPixels / stats_.painted : 0) << " of "
             << static_cast<long long>(column_.w) * column_.h
             << (partial_ ? " (only what changed)" : " (every changed frame in full)") << '\n';
        out_ << "stats: cpu per frame mean " << stats_.meanCpuMs() << " ms, p99 " << stats_.percentileCpuMs(0.99)
             << " ms, max " << stats_.percentileCpuMs(1.0) << " ms (main thread, pacing excluded)\n";
        out_ << "stats: process cpu per frame mean " << FrameStats::mean(stats_.processCpuMs) << " ms, p99 "
             << FrameStats::percentile(stats_.processCpuMs, 0.99) << " ms, total " << processCpuMs()
             << " ms (every thread)\n";
        if (shareCpuStart_ >= 0.0) {
            const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - shareWallStart_).count();
            out_ << "stats: cpu share " << (wallMs > 0.0 ? 100.0 * (processCpuMs() - shareCpuStart_) / wallMs : 0.0)
                 << " % of a core from tick " << kShareFromTick << " to the end (whole process)\n";
        }
        if (audio_->lastReopenMs() >= 0.0) {
            out_ << "stats: audio device reopened after silence in " << audio_->lastReopenMs() << " ms\n";
        }
        out_ << "stats: peak resident memory " << peakResidentMb() << " MB\n";
        out_ << "stats: text textures " << text_->textureCount() << " alive, " << text_->texturesMade() << " made\n";
        if (const SpriteCache* sprites = painter_->cache()) {
            out_ << "stats: sprite textures " << sprites->textureCount() << " alive, " << sprites->texturesMade()
                 << " made, " << sprites->pixels() << " pixels\n";
        }
        out_.flags(flags);
    }
    return exitCode_;
}

int App::run()
{
    const int rc = init();
    if (rc != 0) {
        return rc;
    }
    while (step()) {
    }
    return finish();
}

} // namespace desktop
