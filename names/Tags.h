// The object tags that trigger contacts test, named once. Scene files give
// objects these exact tags.
#pragma once

namespace tags {

inline constexpr const char* bell = "bell";     // the ball
inline constexpr const char* block = "block";   // a block
inline constexpr const char* blockf = "blockf"; // a block too; the ball treats both alike
inline constexpr const char* star = "star";
inline constexpr const char* kit = "kit";           // a save pickup
inline constexpr const char* starsave = "starsave"; // the star catcher

} // namespace tags
