// Drives the game headless the way a finger would: a runtime on the headless
// platform, with presses, drags and releases given in world units (mapped
// through the main camera's view as it stands) or in pixels. Tests, the level
// bot and tivorra-sim share it.
#pragma once

#include <memory>
#include <string>

#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"

namespace platform {

class Driver {
public:
    // `dataRoot` as for HeadlessPlatform; `store` null for a MemoryStore.
    Driver(const engine::Registry& registry, std::string dataRoot, std::unique_ptr<engine::Store> store = nullptr);

    // Builds the runtime (reading build.json); call after adding files or
    // setting the screen. `firstScene` empty starts at index 0.
    engine::Runtime& start(const std::string& firstScene = "");

    void tick(int n = 1);
    // Ticks until `done()` holds or `limit` ticks have passed; returns whether it held.
    template <class Pred> bool tickUntil(Pred done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            tick();
        }
        return done();
    }

    void pressWorld(engine::Vec2 world) { platform_.press(toPixels(world)); }
    void moveWorld(engine::Vec2 world) { platform_.pointerTo(toPixels(world)); }
    void pressPixels(engine::Vec2 px) { platform_.press(px); }
    void movePixels(engine::Vec2 px) { platform_.pointerTo(px); }
    void release() { platform_.release(); }
    engine::Vec2 toPixels(engine::Vec2 world) const;

    HeadlessPlatform& platform() { return platform_; }
    engine::Runtime& runtime() { return *runtime_; }
    engine::Object* find(const std::string& name) const { return runtime_ ? runtime_->find(name) : nullptr; }

private:
    const engine::Registry& registry_;
    HeadlessPlatform platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace platform
