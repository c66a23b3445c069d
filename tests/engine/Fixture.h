// A runtime on the headless platform with a few recording behaviours, for the
// runtime's own tests. Scenes are inline JSON.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fixture {

// Every hook appends "<object>.<hook>" to one shared log.
inline std::vector<std::string>& hookLog()
{
    // A static inside an inline function is one object for the whole program, so every source file
    // that includes this header shares the same log, in call order.
    static std::vector<std::string> log;
    return log;
}

// Logs the hooks it receives, so a test can compare their exact order. Its fields can be set from
// the scene's JSON; with their defaults it only records.
class Recorder : public engine::Behaviour {
public:
    bool stopOnStart = false;
    float removeAfter = -1.0f; // remove own object after this delay (at first frame)
    std::string loadOnUpdate;  // request this scene on the first update

    void onCreate() override { note("create"); }
    void onStart() override
    {
        note("start");
        if (stopOnStart) {
            setUpdating(false);
        }
        // Zero is a valid delay; only a negative value, the default, leaves the object alone.
        if (removeAfter >= 0.0f) {
            remove(removeAfter);
        }
    }
    void onUpdate() override
    {
        note("update");
        if (!loadOnUpdate.empty()) {
            scenes().loadScene(loadOnUpdate);
            // Cleared so that the scene is requested once, not again on every later update.
            loadOnUpdate.clear();
        }
    }
    void onLateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void onBecameVisible() override { note("visible"); }
    void onBecameInvisible() override { note("invisible"); }
    // The tag is the other object's: a ball touching a wall tagged "block" logs
    // "Ball.contact:block", and an untagged partner leaves the entry ending in the colon.
    void onContact(engine::Object&, const std::string& tag) override { note("contact:" + tag); }
    void onFocusLost() override { note("focus"); }
    void onAppPaused() override { note("paused"); }

private:
    void note(const std::string& what) { hookLog().push_back(object().name() + "." + what); }
};

// Moves its object at a constant velocity on scaled time.
class Mover : public engine::Behaviour {
public:
    // Units per second: 5 with a delta of 0.1 moves the object 0.5 in one update.
    float vx = 0.0f;
    float vy = 0.0f;
    void onUpdate() override
    {
        engine::Vec3 p = object().localPosition();
        p.x += vx * time().delta;
        p.y += vy * time().delta;
        object().setLocalPosition(p);
    }
};

// The names given here are the ones scenes use under "behaviours", and the field names are the
// keys inside them.
inline std::unique_ptr<engine::Registry> makeRegistry()
{
    auto r = std::make_unique<engine::Registry>();
    r->add<Recorder>("Recorder")
        .field("stopOnStart", &Recorder::stopOnStart)
        .field("removeAfter", &Recorder::removeAfter, -1.0, 100.0)
        .field("loadOnUpdate", &Recorder::loadOnUpdate);
    r->add<Mover>("Mover").field("vx", &Mover::vx).field("vy", &Mover::vy);
    return r;
}

// Holds all that a runtime needs. The runtime is declared last so that it is destroyed first,
// while the platform and registry it was built from still exist.
struct Game {
    std::unique_ptr<engine::Registry> registry = makeRegistry();
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;

    // `scenes`: name -> scene JSON; the first is index 0.
    explicit Game(std::initializer_list<std::pair<std::string, std::string>> sceneList, std::string sounds = "")
    {
        // The log outlives each game, so entries from an earlier test would otherwise be counted
        // in this one. A second Game made while the first is in use wipes the first one's entries
        // too.
        hookLog().clear();
        const std::vector<std::pair<std::string, std::string>> scenes(sceneList);
        // Builds the scene index by joining text: a scene "One" becomes
        // {"name":"One","file":"One.json"}. Names are not escaped, so a quote or backslash in one
        // would break the JSON.
        std::string build = "{\"scenes\": [";
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            build += (i ? "," : "") + std::string("{\"name\":\"") + scenes[i].first + "\",\"file\":\"" +
                     scenes[i].first + ".json\"}";
            platform.addFile(scenes[i].first + ".json", scenes[i].second);
        }
        build += "]";
        if (!sounds.empty()) {
            build += ",\"sounds\":\"sounds.json\"";
            platform.addFile("sounds.json", sounds);
        }
        build += "}";
        platform.addFile("build.json", build);
        // Made last, once build.json and every file it names have been added to the platform.
        runtime = std::make_unique<engine::Runtime>(platform, *registry);
    }

    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            runtime->tick();
        }
    }
    engine::Object& obj(const std::string& name)
    {
        engine::Object* o = runtime->find(name);
        if (o == nullptr) {
            // Throwing makes a misspelt name fail the test with that name in the message, where
            // using a null pointer would crash the whole run.
            throw std::runtime_error("no object " + name);
        }
        return *o;
    }
};

} // namespace fixture
