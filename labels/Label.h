// The fixed captions of the game's screens. Each caption is a small label
// class on a text object: on its object's first frame it picks its caption
// in the label language from the one label table and shows it on the
// object's own text label; after that it does nothing. The eighteen classes
// are thin: each names its row of the table.
#pragma once

#include <span>
#include <string>

#include "engine/Behaviour.h"
#include "labels/LabelLanguage.h"

enum class LabelId {
    text_congratulations,
    text_tivorra,
    text_levels_menu,
    text_play,
    text_settings,
    text_levels_back,
    text_rating,
    text_rate_now,
    text_no_thanks,
    text_sound,
    text_screen_frame,
    text_upside_down,
    text_color_mode,
    text_privacy,
    text_settings_back,
    text_pause_resume,
    text_pause_restart,
    text_pause_menu,
};

struct LabelRow {
    LabelId id;
    const char* className;
    Captions captions;
    bool anyLanguage; // the same text everywhere: the language is not asked for
};

// The label table, one row per class, in LabelId order.
std::span<const LabelRow> labelTable();
const LabelRow& labelRow(LabelId id);
// The caption of a row for a device's system language.
std::string labelCaption(const LabelRow& row, std::string_view systemLanguage);

// Sets `text` on the object's text label; an object without one shows nothing.
void showCaption(engine::Object& object, const std::string& text);

class Label : public engine::Behaviour {
public:
    void onStart() override;

protected:
    explicit Label(LabelId id) : id_(id) {}

private:
    LabelId id_;
    std::string text; // the caption chosen on the first frame
};

template <LabelId Id> class LabelClass : public Label {
protected:
    LabelClass() : Label(Id) {}
};

class text_congratulations final : public LabelClass<LabelId::text_congratulations> {};
class text_tivorra final : public LabelClass<LabelId::text_tivorra> {};
class text_levels_menu final : public LabelClass<LabelId::text_levels_menu> {};
class text_play final : public LabelClass<LabelId::text_play> {};
class text_settings final : public LabelClass<LabelId::text_settings> {};
class text_levels_back final : public LabelClass<LabelId::text_levels_back> {};
class text_rating final : public LabelClass<LabelId::text_rating> {};
class text_rate_now final : public LabelClass<LabelId::text_rate_now> {};
class text_no_thanks final : public LabelClass<LabelId::text_no_thanks> {};
class text_sound final : public LabelClass<LabelId::text_sound> {};
class text_screen_frame final : public LabelClass<LabelId::text_screen_frame> {};
class text_upside_down final : public LabelClass<LabelId::text_upside_down> {};
class text_color_mode final : public LabelClass<LabelId::text_color_mode> {};
class text_privacy final : public LabelClass<LabelId::text_privacy> {};
class text_settings_back final : public LabelClass<LabelId::text_settings_back> {};
class text_pause_resume final : public LabelClass<LabelId::text_pause_resume> {};
class text_pause_restart final : public LabelClass<LabelId::text_pause_restart> {};
class text_pause_menu final : public LabelClass<LabelId::text_pause_menu> {};
