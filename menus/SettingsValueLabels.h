// The value labels of the settings screen: each shows, in the label language,
// the current value of one stored option. Like the fixed captions they set
// their text once on their first frame; the screen reloads itself after each
// change, which is how they come to show the new value.
#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"

// The rows of the value table.
enum class SettingValue { On, Off, Auto, Grey, None };

// The caption of a value row for a device's system language; None is empty.
std::string settingValueCaption(SettingValue value, std::string_view systemLanguage);

class SettingsValueLabel : public engine::Behaviour {
public:
    void onStart() override;

protected:
    using Rule = SettingValue (*)(int stored);
    SettingsValueLabel(const char* key, Rule rule) : key_(key), rule_(rule) {}

private:
    const char* key_;
    Rule rule_;
    std::string text; // the value text chosen on the first frame
};

// On for exactly 1, off for anything else.
class settings_sound final : public SettingsValueLabel {
public:
    settings_sound();
};

// On for exactly 1, off for anything else.
class settings_screen final : public SettingsValueLabel {
public:
    settings_screen();
};

// On for exactly 1, auto for anything else.
class settings_UpsideDown final : public SettingsValueLabel {
public:
    settings_UpsideDown();
};

// Grey for 0, on for 1, auto for 2; any other value leaves the label empty.
class settings_color final : public SettingsValueLabel {
public:
    settings_color();
};
