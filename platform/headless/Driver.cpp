/*
 * Builds a runtime on the headless platform and steps it; start() has to come before tick().
 */
#include "platform/headless/Driver.h"

#include <cassert>

namespace platform {

Driver::Driver(const engine::Registry& registry, std::string dataRoot, std::unique_ptr<engine::Store> store)
    : registry_(registry), platform_(std::move(dataRoot), std::move(store))
{
}

engine::Runtime& Driver::start(const std::string& firstScene)
{
    // A second call replaces the runtime, so references from an earlier start() dangle.
    runtime_ = std::make_unique<engine::Runtime>(platform_, registry_, firstScene);
    return *runtime_;
}

void Driver::tick(int n)
{
    assert(runtime_ && "call start() first");
    for (int i = 0; i < n; ++i) {
        runtime_->tick();
    }
}

engine::Vec2 Driver::toPixels(engine::Vec2 world) const
{
    // Without a runtime there is no view to map through.
    if (!runtime_) {
        return world;
    }
    return runtime_->view().worldToScreen(world);
}

} // namespace platform
