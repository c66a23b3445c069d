#include "startup/GameClasses.h"

#include "engine/Registry.h"

void registerGameClasses(engine::Registry& registry)
{
    (void)registry;
}
