#include "level/Text_Level.h"

#include "engine/Platform.h"
#include "labels/LabelLanguage.h"
#include "level/bell.h"

namespace {

constexpr Captions titleWord{
    "Level",   // English, and every language without captions of its own
    "Уровень", // Russian
    "Nivel",   // Spanish
    "Nível",   // Portuguese
    "Niveau",  // French
    "Livello", // Italian
    "Niveau",  // German uses the French word
};

} // namespace

void Text_Level::onStart()
{
    const engine::Vec3 p = object().localPosition();
    text_x_start = p.x;
    text_y_start = p.y;
    text_z_start = p.z;
    Level_start = false;
    sound_start = false;
    sound_level = false;
    text_y = text_y_start;
}

void Text_Level::onUpdate()
{
    text = caption(titleWord, labelLanguage(device().systemLanguage()));
    level_n = bell::level_text;
    if (object().drawable().isText()) {
        object().drawable().text.text = text + "\n" + std::to_string(level_n);
    }

    // Unscaled: the title keeps falling while a pause holds the level still.
    text_y -= speed * time().unscaledDelta;
    object().setLocalPosition({text_x_start, text_y, text_z_start});

    if (text_y < kYSound && !sound_start) {
        sound_start = true;
        sound_level = true;
    } else {
        sound_level = false;
    }

    if (text_y < kYStart && !Level_start) {
        Level_start = true;
    }

    if (text_y < -text_y_start && !object().removing()) {
        remove(kRemoveDelay);
    }
}

void Text_Level::onDestroy()
{
    Level_start = false;
}
