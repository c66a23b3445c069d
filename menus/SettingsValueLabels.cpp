#include "menus/SettingsValueLabels.h"

#include "engine/Platform.h"
#include "engine/Store.h"
#include "labels/Label.h"
#include "labels/LabelLanguage.h"
#include "names/StoredKeys.h"

namespace {

// clang-format off
constexpr Captions kOn{.english = "On", .russian = "Вкл", .spanish = "On", .portuguese = "On", .french = "On",
                       .italian = "On", .german = "On"};
constexpr Captions kOff{.english = "Off", .russian = "Выкл", .spanish = "Off", .portuguese = "Fora",
                        .french = "De", .italian = "Via", .german = "Aus"};
constexpr Captions kAuto{.english = "Auto", .russian = "Авто", .spanish = "Auto", .portuguese = "Auto",
                         .french = "Auto", .italian = "Auto", .german = "Auto"};
constexpr Captions kGrey{.english = "Gray", .russian = "Серый", .spanish = "Gris", .portuguese = "Cinzento",
                         .french = "Gris", .italian = "Grigio", .german = "Grau"};
// clang-format on

SettingValue onOff(int v)
{
    return v == 1 ? SettingValue::On : SettingValue::Off;
}
SettingValue onAuto(int v)
{
    return v == 1 ? SettingValue::On : SettingValue::Auto;
}

SettingValue colourMode(int v)
{
    switch (v) {
    case 0:
        return SettingValue::Grey;
    case 1:
        return SettingValue::On;
    case 2:
        return SettingValue::Auto;
    default:
        return SettingValue::None;
    }
}

} // namespace

std::string settingValueCaption(SettingValue value, std::string_view systemLanguage)
{
    const Captions* row = nullptr;
    switch (value) {
    case SettingValue::On:
        row = &kOn;
        break;
    case SettingValue::Off:
        row = &kOff;
        break;
    case SettingValue::Auto:
        row = &kAuto;
        break;
    case SettingValue::Grey:
        row = &kGrey;
        break;
    case SettingValue::None:
        return "";
    }
    return caption(*row, labelLanguage(systemLanguage));
}

void SettingsValueLabel::onStart()
{
    text = settingValueCaption(rule_(store().get(key_)), device().systemLanguage());
    showCaption(object(), text);
}

settings_sound::settings_sound() : SettingsValueLabel(keys::sound, onOff)
{
}
settings_screen::settings_screen() : SettingsValueLabel(keys::screen, onOff)
{
}
settings_UpsideDown::settings_UpsideDown() : SettingsValueLabel(keys::upsideDown, onAuto)
{
}
settings_color::settings_color() : SettingsValueLabel(keys::colorOn, colourMode)
{
}
