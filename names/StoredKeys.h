// Every key of the stored settings, in one place. Nothing else in the game
// spells a key; the start-up code keeps their values in shape at each launch.
#pragma once

namespace keys {

// The data version written at every start.
inline constexpr const char* version = "orvo_version";
// 1 after every start; missing only on a device's first launch.
inline constexpr const char* firstStart = "tivorra_started";
// Colour mode: 0 grey, 1 colour, 2 auto (brightness rising toward the finish).
inline constexpr const char* colorOn = "orvo_color_on";
// Save credits held between levels.
inline constexpr const char* kitBay = "orvo_kit_bay";
// Star credits held between levels.
inline constexpr const char* starBay = "orvo_star_bay";
// The highest level number whose first win has paid its credits; a level at
// or below it grants nothing again.
inline constexpr const char* rewardLevel = "orvo_reward_level";
// Scene index of the first level.
inline constexpr const char* levelFirst = "orvo_level_first";
// Scene index of the current level.
inline constexpr const char* level = "orvo_level";
// Number of unlocked levels.
inline constexpr const char* levelOpen = "orvo_level_open";
// 1 sound on, 0 off.
inline constexpr const char* sound = "orvo_sound";
// 1 screen frame on, 0 off.
inline constexpr const char* screen = "orvo_screen";
// 1 portrait upside-down fixed, 0 turns between the two portraits.
inline constexpr const char* upsideDown = "orvo_UpsideDown";
// 1: the next main-menu entry fades in from black.
inline constexpr const char* blackout = "orvo_blackout";
// Rating prompt: 0 never answered, +1 per refusal, 999 from the finish screen, 1000 rated.
inline constexpr const char* ratingN = "orvo_rating_n";

} // namespace keys
