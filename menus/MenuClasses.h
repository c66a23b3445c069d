// The behaviour classes of the menus, the press buttons and the captions,
// with their scene fields and statics, registered under their exact names.
#pragma once

namespace engine {
class Registry;
}

void registerMenuClasses(engine::Registry& registry);
