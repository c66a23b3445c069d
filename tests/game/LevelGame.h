// A level played with the real furniture prefabs (camera, ball, gates,
// catcher, panel, save effects) under a build list of thirty levels, so the
// level exits can be followed to any level number: the levels stand at
// indices 6 to 35 and the finish scene at 36. Each level is a bare row of two
// blocks at height 0, between which the ball shuttles until a test says
// otherwise. The start-up, menu and finish scenes are empty stand-ins under
// their real names: a level's tests only need to see which one is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "GameFixture.h"
#include "input/CameraController.h"
#include "level/Bort.h"
#include "level/GamePole.h"
#include "level/PauseMenu.h"
#include "level/Text_Level.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

namespace gametest {

inline constexpr int kFirstLevel = 6;
inline constexpr int kLevels = 30;
inline constexpr int kFinishIndex = kFirstLevel + kLevels;

// Stands in for the pause overlay, which puts its choices back on its first
// frame, so a Restart or Menu chosen in one level is not seen by the next.
class OverlayStandIn : public engine::Behaviour {
public:
    void onStart() override
    {
        PauseMenu::init_restart = false;
        PauseMenu::init_menu = false;
        PauseMenu::start_line = 0.0f;
    }
};

// The furniture and a row of two blocks; `extra` adds objects to the list.
inline std::string bareLevel(const std::string& extra = "", int starTarget = 3)
{
    return R"({"objects": [
        {"name": "Overlay", "behaviours": {"OverlayStandIn": {}}},
        {"prefab": "level_camera", "behaviours": {"CameraController": {"cam_max": 20}}},
        {"prefab": "level_saves"},
        {"name": "GamePole", "behaviours": {"GamePole": {"star_level_max_in": )" +
           std::to_string(starTarget) + R"(}}},
        {"prefab": "block", "name": "BL", "position": [-1.6, 0]},
        {"prefab": "block", "name": "BR", "position": [1.6, 0]})" +
           (extra.empty() ? "" : ",\n" + extra) + "\n    ]}";
}

struct LevelGame : Game {
    LevelGame()
    {
        registry.add<OverlayStandIn>("OverlayStandIn");
        std::string list = R"({"scenes": [)";
        for (const char* name : {"Start", "Menu", "Menu_levels", "Menu_Settings", "Menu_Rating", "Spare"}) {
            list += R"({"name": ")" + std::string(name) + R"(", "file": "stand_in.json"}, )";
        }
        for (int n = 1; n <= kLevels; ++n) {
            list += R"({"name": "Level_)" + std::to_string(n) + R"(", "file": "bare_level.json"}, )";
        }
        list += R"({"name": "Finish", "file": "stand_in.json"}], "sounds": "sounds.json"})";
        platform.addFile("build.json", list);
        platform.addFile("stand_in.json", R"({"objects": []})");
        platform.addFile("bare_level.json", bareLevel());
        store.set(keys::levelFirst, kFirstLevel);
        store.set(keys::level, kFirstLevel);
        store.set(keys::levelOpen, 1);
        start();
    }

    // Loads level number n as Play would: the current level stored first.
    void enter(int levelNumber)
    {
        store.set(keys::level, kFirstLevel + levelNumber - 1);
        runtime->loadScene(kFirstLevel + levelNumber - 1);
        tick();
    }
    // Loads level number n from inline JSON instead of the bare level.
    void enterText(int levelNumber, const std::string& json)
    {
        store.set(keys::level, kFirstLevel + levelNumber - 1);
        runtime->loadSceneText("Level_" + std::to_string(levelNumber), json);
        tick();
    }

    // Until the title starts play.
    bool waitForPlay()
    {
        return tickUntil([] { return Text_Level::Level_start; }, 200);
    }
    // Until the gates are in and rest.
    bool waitForGates()
    {
        return tickUntil([] { return !Bort::bort_lock; }, 300);
    }

    engine::Object& ball() const { return obj("Ball"); }
    // Puts the ball past the right edge: with no save at hand it is lost in its next step.
    void loseBall() const { ball().setLocalPosition({4.5f, 0.0f, 9.0f}); }
    // Hands the ball the star contacts the level still needs.
    void winLevel() const
    {
        for (int i = bell::star_n_all; i < GamePole::star_level_max; ++i) {
            ball().find<bell>()->onContact(obj("GamePole"), "star");
        }
    }
    // Switches the camera's controller off, so a test can place the camera by hand.
    void holdCamera() const { obj("Camera").find<CameraController>()->setUpdating(false); }
    void placeCamera(float y) const { obj("Camera").setLocalPosition({0.0f, y, -10.0f}); }

    float gateX(const char* name) const { return obj(name).position().x; }
    // Ticks until a scene other than the one playing now has loaded; returns the ticks taken, or -1.
    int ticksUntilLoad(int limit = 400)
    {
        // Object ids are never reused, so a reload of the same level shows as a new ball.
        const std::uint32_t ballNow = ball().id();
        for (int i = 1; i <= limit; ++i) {
            tick();
            const engine::Object* b = runtime->find("Ball");
            if (b == nullptr || b->id() != ballNow) {
                return i;
            }
        }
        return -1;
    }
};

} // namespace gametest
