// The names of the scenes the game loads by name. Level scenes are loaded by
// index: the first level stands at index 6 and the finish scene closes the
// build list, right after the last level.
#pragma once

namespace sceneNames {

inline constexpr const char* start = "Start";
inline constexpr const char* menu = "Menu";
inline constexpr const char* menuLevels = "Menu_levels";
inline constexpr const char* menuSettings = "Menu_Settings";
inline constexpr const char* menuRating = "Menu_Rating";
inline constexpr const char* finish = "Finish";

} // namespace sceneNames
