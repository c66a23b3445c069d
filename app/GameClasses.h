// The game's behaviour classes and shared statics, registered under their
// exact names so scene files can use them and tools can print the statics.
#pragma once

namespace engine {
class Registry;
}

void registerGameClasses(engine::Registry& registry);
