// The small test level scenes/level_1.json as the only level, between the
// real start-up and menu scenes and the finish scene. Tests that follow its
// exact layout (blocks at row 0, a star at row 3, a pickup at row 6, a star
// at row 9, the finish at 12) use it instead of the game's own levels, which
// may change as they are tuned.
#pragma once

#include "platform/headless/HeadlessPlatform.h"

namespace gametest {

inline void useSmallLevel(platform::HeadlessPlatform& platform)
{
    platform.addFile("build.json", R"({"scenes": [
        {"name": "Start", "file": "start.json"}, {"name": "Menu", "file": "menu.json"},
        {"name": "Menu_levels", "file": "menu_levels.json"}, {"name": "Menu_Settings", "file": "menu_settings.json"},
        {"name": "Menu_Rating", "file": "menu_rating.json"}, {"name": "Spare", "file": "spare.json"},
        {"name": "Level_1", "file": "level_1.json"}, {"name": "Finish", "file": "finish.json"}],
        "sounds": "sounds.json"})");
}

} // namespace gametest
