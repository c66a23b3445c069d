#include "labels/LabelLanguage.h"

#include <cctype>
#include <string>

LabelLanguage labelLanguage(std::string_view systemLanguage)
{
    // The base code ends at the region or encoding: "pt-BR", "de_AT.UTF-8".
    std::string base;
    for (char c : systemLanguage) {
        if (c == '-' || c == '_' || c == '.' || c == '@') {
            break;
        }
        base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (base == "ru")
        return LabelLanguage::Russian;
    if (base == "es")
        return LabelLanguage::Spanish;
    if (base == "pt")
        return LabelLanguage::Portuguese;
    if (base == "fr")
        return LabelLanguage::French;
    if (base == "it")
        return LabelLanguage::Italian;
    if (base == "de")
        return LabelLanguage::German;
    return LabelLanguage::English;
}

const char* caption(const Captions& captions, LabelLanguage language)
{
    switch (language) {
    case LabelLanguage::Russian:
        return captions.russian;
    case LabelLanguage::Spanish:
        return captions.spanish;
    case LabelLanguage::Portuguese:
        return captions.portuguese;
    case LabelLanguage::French:
        return captions.french;
    case LabelLanguage::Italian:
        return captions.italian;
    case LabelLanguage::German:
        return captions.german;
    case LabelLanguage::English:
        break;
    }
    return captions.english;
}
