// The wasm's exports: what the page's glue (tivorra.js) calls. One frame
// function ticks the runtime once and hands back the encoded draw list;
// the rest carry browser events in and state out for the page and its tests.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FilePlay.h"
#include "app/GameClasses.h"
#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "engine/SceneLoader.h"
#include "platform/common/DirtyRegion.h"
#include "platform/web/DrawBuffer.h"
#include "platform/web/JsImports.h"
#include "platform/web/MeshFrame.h"
#include "platform/web/WebPlatform.h"

#define TIVORRA_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

struct Game {
    engine::Registry registry;
    std::unique_ptr<web::WebPlatform> platform;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<float> drawn;            // the frame handed to the page
    web::MeshFrame mesh;                 // the frame as triangles, for WebGL
    platform::DirtyRegion region;        // what the canvas shows, to repaint only changes
    std::map<std::string, float> textEm; // measured widths of texts, in ems
    std::string text;                    // the last string handed out
    std::map<std::string, int> seeded;   // stored values read by the page
    int frames = 0;                      // tv_frame calls so far
    // A level played from the editor (tv_play_scene); levelDone 1 once it has
    // been won and starts again, 2 once Menu left it.
    std::unique_ptr<fileplay::PlayStore> playStore;
    std::unique_ptr<fileplay::Results> levelResults;
    bool levelWon = false;
    int levelDone = 0;
};

Game& game()
{
    static Game g;
    return g;
}

const char* handOut(std::string s)
{
    game().text = std::move(s);
    return game().text.c_str();
}

// The widest line of `text` in ems, measured by the page once per text.
float widestEm(const std::string& text)
{
    Game& g = game();
    auto it = g.textEm.find(text);
    if (it != g.textEm.end()) {
        return it->second;
    }
    if (g.textEm.size() >= 1024) {
        g.textEm.clear(); // counters make new texts all the time; most are never seen again
    }
    const float em = js_measure(text.data(), static_cast<int>(text.size()));
    return g.textEm[text] = std::isfinite(em) && em >= 0.0f ? em : 0.0f;
}

// What the page asks of a frame (bits of tv_frame's and tv_repaint's flags).
constexpr int kWhole = 1; // repaint the whole canvas
constexpr int kMesh = 2;  // as triangles (MeshFrame.h), for WebGL

// Encodes the frame that brings the canvas from what it shows to the draw
// list; the whole canvas when `whole` or the view changed. As a mesh, any
// change gives the whole picture (WebGL draws every frame in full), found by
// comparing the mesh with the last one, which costs less than the dirty
// region's comparison. Returns its length in floats, or -1 when the canvas
// already shows the list.
int encodeChanges(bool whole, bool mesh)
{
    Game& g = game();
    engine::View view = g.runtime->view();
    view.screen = g.platform->screenSize();
    platform::Projection projection;
    projection.view = view;
    projection.output = view.screen;
    projection.upsideDown = g.platform->upsideDown();
    if (mesh) {
        g.region.invalidate(); // a Canvas 2D paint after WebGL's repaints it all
        if (!g.mesh.encode(g.runtime->drawList(), projection) && !whole) {
            return -1;
        }
        g.drawn = g.mesh.frame(); // the page writes the labels' quads into its copy
        return static_cast<int>(g.drawn.size());
    }
    const platform::DirtyRegion::Bounds bounds = [&projection](const engine::DrawItem& item) {
        if (item.drawable != nullptr && item.drawable->isText()) {
            return web::textBounds(item, projection, widestEm(item.drawable->text.text));
        }
        return platform::spriteBounds(item, projection);
    };
    const engine::DrawList& list = g.runtime->drawList();
    if (whole) {
        g.region.invalidate();
    }
    const std::vector<platform::PixelRect>& rects = g.region.update(list, projection, bounds);
    if (rects.empty()) {
        return -1;
    }
    web::encodeFrame(list, view, projection.upsideDown, rects, bounds, g.drawn);
    return static_cast<int>(g.drawn.size());
}

void watchLevel()
{
    Game& g = game();
    if (!g.levelResults) {
        return;
    }
    switch (g.levelResults->afterTick(*g.runtime)) {
    case fileplay::Results::Event::Won:
        g.levelWon = true;
        break;
    case fileplay::Results::Event::Again:
        g.levelDone = g.levelWon ? 1 : g.levelDone;
        break;
    case fileplay::Results::Event::Menu:
        g.levelDone = 2;
        break;
    case fileplay::Results::Event::Lost:
    case fileplay::Results::Event::None:
        break;
    }
}

} // namespace

TIVORRA_EXPORT void* tv_alloc(int bytes)
{
    return std::malloc(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
}

TIVORRA_EXPORT void tv_free(void* p)
{
    std::free(p);
}

// A stored value the page read and checked, before tv_start; only the
// game's own keys are taken, so the store cannot fill the wasm's memory.
TIVORRA_EXPORT void tv_store_set(const char* key, int length, int value)
{
    const std::string_view name(key, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (isStoredKey(name)) {
        game().seeded[std::string(name)] = value;
    }
}

// The keys the page reads from the stored object, one a line.
TIVORRA_EXPORT const char* tv_store_keys()
{
    return handOut(storedKeys());
}

// Unpacks the scene data and builds the runtime; 0 when it runs, 1 when the
// scenes cannot start, 2 when the pack itself is cut short or foreign (the
// reason is logged).
TIVORRA_EXPORT int tv_start(const char* pack, int packLength, const char* lang, int langLength, unsigned seed,
                            float width, float height)
{
    Game& g = game();
    web::Files files;
    std::string error;
    const bool ok = web::unpackFiles(std::string(pack, static_cast<std::size_t>(packLength)), files, error);
    g.platform = std::make_unique<web::WebPlatform>(std::move(files),
                                                    std::string(lang, static_cast<std::size_t>(langLength)), seed);
    if (!ok) {
        g.platform->log("scene: tivorra.data: " + error);
        return 2;
    }
    for (const auto& [key, value] : g.seeded) {
        g.platform->webStore().set(key, value);
    }
    g.platform->setScreen({width, height});
    registerGameBehaviours(g.registry); // the pack holds its levels as scene JSON already
    g.runtime = std::make_unique<engine::Runtime>(*g.platform, g.registry);
    return g.runtime->buildListOk() ? 0 : 1;
}

// The system's reduced-motion preference (1: reduce), given after tv_start
// and before the first tick.
TIVORRA_EXPORT void tv_motion(int reduced)
{
    if (game().platform) {
        game().platform->setReducedMotion(reduced != 0);
        if (reduced != 0) {
            game().platform->log("motion: reduced, as the system asks: no flashes, bursts, trails or shakes");
        }
    }
}

// One tick of `dt` seconds. Returns the encoded frame's length in floats:
// with flag 2 the whole picture as triangles (see MeshFrame.h), otherwise
// the parts of the canvas that changed (see DrawBuffer.h), or all of it with
// flag 1 (resized, turned, lost, back from hidden); -1 when nothing changed,
// so the page can skip the paint.
TIVORRA_EXPORT int tv_frame(float dt, int flags)
{
    Game& g = game();
    if (!g.runtime) {
        // No game to run (the data was unusable): the page still paints its
        // background once, so it is not left blank and waiting.
        return (flags & kWhole) != 0 ? 0 : -1;
    }
    g.platform->beginTick(dt);
    g.runtime->tick();
    watchLevel();
    g.platform->playQueued();
    if (g.frames++ > 0) {
        g.platform->renderNextClip(); // none before the first picture
    }
    return encodeChanges((flags & kWhole) != 0, (flags & kMesh) != 0);
}

// The frame that repaints the whole canvas with the last tick's picture,
// with no tick (the tests compare it with what partial repaints left);
// `flags` as tv_frame's.
TIVORRA_EXPORT int tv_repaint(int flags)
{
    Game& g = game();
    if (!g.runtime) {
        return 0;
    }
    return encodeChanges(true, (flags & kMesh) != 0);
}

// Ticks `count` times at `dt` with no draw list encoded (the bench's tick
// timing); the clips they asked for start once at the end, as in one frame.
TIVORRA_EXPORT void tv_ticks(int count, float dt)
{
    Game& g = game();
    for (int i = 0; g.runtime && i < count; ++i) {
        g.platform->beginTick(dt);
        g.runtime->tick();
        watchLevel();
    }
    if (g.platform) {
        g.platform->playQueued();
    }
}

TIVORRA_EXPORT const float* tv_buffer()
{
    return game().drawn.data();
}

TIVORRA_EXPORT void tv_pointer(int kind, float x, float y)
{
    if (game().platform) {
        game().platform->pointer().push(static_cast<web::PointerQueue::Kind>(kind), {x, y});
    }
}

TIVORRA_EXPORT void tv_back()
{
    if (game().platform) {
        game().platform->pressBack();
    }
}

TIVORRA_EXPORT void tv_focus_lost()
{
    if (game().platform) {
        game().platform->loseFocus();
    }
}

TIVORRA_EXPORT void tv_app_paused()
{
    if (game().platform) {
        game().platform->pauseApp();
    }
}

TIVORRA_EXPORT void tv_resize(float width, float height)
{
    if (game().platform) {
        game().platform->setScreen({width, height});
    }
}

TIVORRA_EXPORT void tv_turn(int turned)
{
    if (game().platform) {
        game().platform->setTurned(turned != 0);
    }
}

// Writes the store out; nothing when the game never started, so a visit
// with unusable data cannot write its empty store over the stored one.
TIVORRA_EXPORT int tv_flush()
{
    return game().runtime && game().platform->webStore().flush() ? 1 : 0;
}

TIVORRA_EXPORT int tv_scene_index()
{
    return game().runtime ? game().runtime->sceneIndex() : -1;
}

TIVORRA_EXPORT const char* tv_scene_name()
{
    return handOut(game().runtime ? game().runtime->sceneName() : "");
}

TIVORRA_EXPORT const char* tv_store_json()
{
    return handOut(game().platform ? game().platform->webStore().json() : "{}");
}

// Plays a level the editor converted (its packed scene and its id, see
// app/FilePlay.h and app/PackedScenes.h) in a campaign level's place, as the desktop's --level
// does, with the level's stored last result and best time (0: none), which
// the page reads as it reads the game's keys; call after tv_start, before
// the first frame. 0 when it plays; 1 when it cannot (logged). A scene that
// does not load shows "Menu", which ends the play as Menu does.
TIVORRA_EXPORT int tv_play_scene(const char* scene, int length, const char* id, int idLength, int last, int best)
{
    Game& g = game();
    const std::string name(id, idLength > 0 ? static_cast<std::size_t>(idLength) : 0);
    if (!g.runtime || g.levelResults || !fileplay::isLevelId(name)) {
        return 1;
    }
    try {
        const fileplay::Slot slot =
            fileplay::slot(engine::parseBuildList("build.json", g.platform->readDataFile("build.json").value_or("")));
        g.platform->serveFile(slot.file, std::string(scene, length > 0 ? static_cast<std::size_t>(length) : 0));
        g.playStore = std::make_unique<fileplay::PlayStore>(g.platform->webStore(), slot.index);
        g.platform->useStore(g.playStore.get());
        for (const auto& [what, value] : {std::pair{"_last", last}, std::pair{"_best", best}}) {
            if (value > 0) {
                g.platform->webStore().set("tivorra_made_" + name + what, value);
            }
        }
        g.levelResults =
            std::make_unique<fileplay::Results>(fileplay::Results::forId(g.platform->webStore(), name, slot.index));
    } catch (const engine::SceneError& e) {
        g.platform->log(std::string("level: ") + e.what());
        return 1;
    }
    return 0;
}

// 0 while the editor's level plays; 1 once it has been won and starts
// again; 2 once the pause overlay's Menu has left it.
TIVORRA_EXPORT int tv_level_done()
{
    return game().levelDone;
}
