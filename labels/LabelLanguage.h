// The label language: which of the game's seven caption languages to show,
// worked out from the device's system language each time a label starts.
// Only the base language counts ("pt-BR" is Portuguese); anything else is English.
#pragma once

#include <string_view>

enum class LabelLanguage { English, Russian, Spanish, Portuguese, French, Italian, German };

LabelLanguage labelLanguage(std::string_view systemLanguage);

// One caption in every label language.
struct Captions {
    const char* english;
    const char* russian;
    const char* spanish;
    const char* portuguese;
    const char* french;
    const char* italian;
    const char* german;
};

const char* caption(const Captions& captions, LabelLanguage language);
