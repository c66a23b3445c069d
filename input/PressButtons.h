// The sixteen press-button classes of the menus and the pause overlay. Each
// is the shared machine of PressButton with its own click flag `clickd`, the
// frame time its delay counts, and whether destroying it clears the flag.
// The three that count scaled time live on menu screens, where the time
// scale is always 1; the pause overlay's buttons count unscaled time so they
// work while the level is frozen.
#pragma once

#include "input/PressButton.h"

// clang-format off
// Main menu.
class mbuton_play final : public PressButtonClass<mbuton_play, ClickTime::Unscaled, ClickOnDestroy::Clear> {};
class mbuton_levels final : public PressButtonClass<mbuton_levels, ClickTime::Unscaled, ClickOnDestroy::Clear> {};
class mbuton_settings final : public PressButtonClass<mbuton_settings, ClickTime::Unscaled, ClickOnDestroy::Clear> {};
class menu_back final : public PressButtonClass<menu_back, ClickTime::Scaled, ClickOnDestroy::Keep> {};

// Level select.
class levels_back final : public PressButtonClass<levels_back, ClickTime::Scaled, ClickOnDestroy::Clear> {};

// Settings screen.
class mbuton_sound final : public PressButtonClass<mbuton_sound, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_screen final : public PressButtonClass<mbuton_screen, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_UpsideDown final
    : public PressButtonClass<mbuton_UpsideDown, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_color_settings final
    : public PressButtonClass<mbuton_color_settings, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_private final : public PressButtonClass<mbuton_private, ClickTime::Unscaled, ClickOnDestroy::Clear> {};
class settings_back final : public PressButtonClass<settings_back, ClickTime::Scaled, ClickOnDestroy::Keep> {};

// Rating prompt.
class mbuton_rating_yes final
    : public PressButtonClass<mbuton_rating_yes, ClickTime::Unscaled, ClickOnDestroy::Clear> {};
class mbuton_rating_not final
    : public PressButtonClass<mbuton_rating_not, ClickTime::Unscaled, ClickOnDestroy::Clear> {};

// Pause overlay.
class mbuton_resume final : public PressButtonClass<mbuton_resume, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_restart final : public PressButtonClass<mbuton_restart, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
class mbuton_menu final : public PressButtonClass<mbuton_menu, ClickTime::Unscaled, ClickOnDestroy::Keep> {};
// clang-format on
