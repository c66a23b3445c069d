#include "labels/Label.h"

#include <array>
#include <cassert>

#include "engine/Platform.h"

namespace {

constexpr Captions same(const char* text)
{
    return {text, text, text, text, text, text, text};
}

// The texts exactly as the game shows them: case, accents and line breaks.
// clang-format off
const std::array<LabelRow, 18> kTable{{
    {LabelId::text_congratulations, "text_congratulations",
     {.english = "CONGRATULATIONS", .russian = "ПОЗДРАВЛЯЕМ", .spanish = "FELICIDADES", .portuguese = "PARABÉNS",
      .french = "FÉLICITANT", .italian = "CONGRATULAZIONI", .german = "GRATULIERTER"},
     false},
    {LabelId::text_tivorra, "text_tivorra", same("TIVORRA"), true},
    {LabelId::text_levels_menu, "text_levels_menu",
     {.english = "Levels", .russian = "Уровни", .spanish = "Niveles", .portuguese = "Níveis", .french = "Niveaux",
      .italian = "Livelli", .german = "Ebenen"},
     false},
    {LabelId::text_play, "text_play",
     {.english = "Play", .russian = "Играть", .spanish = "Jugar", .portuguese = "Jogar", .french = "Jouer",
      .italian = "Giocare", .german = "Abspielen"},
     false},
    {LabelId::text_settings, "text_settings",
     {.english = "Settings", .russian = "Настройки", .spanish = "Configuración", .portuguese = "Configurações",
      .french = "Réglages", .italian = "Impostazioni", .german = "Einstellungen"},
     false},
    {LabelId::text_levels_back, "text_levels_back",
     {.english = "LEVELS", .russian = "УРОВНИ", .spanish = "NIVELES", .portuguese = "NIVEIS", .french = "NIVEAUX",
      .italian = "LIVELLI", .german = "EBENEN"},
     false},
    {LabelId::text_rating, "text_rating",
     {.english = "Did you like the game?", .russian = "Вам понравилась игра?", .spanish = "Te gustó el juego?",
      .portuguese = "Você gostou do jogo?", .french = "Avez-vous aimé le jeu?", .italian = "Ti è piaciuto il gioco?",
      .german = "Hat dir das Spiel gefallen?"},
     false},
    {LabelId::text_rate_now, "text_rate_now",
     {.english = "Rate now", .russian = "Оценить сейчас", .spanish = "Califica ahora", .portuguese = "Avalie agora",
      .french = "Évaluer", .italian = "Vota adesso", .german = "Jetzt bewerten"},
     false},
    {LabelId::text_no_thanks, "text_no_thanks",
     {.english = "Rate later", .russian = "Оценить позже", .spanish = "Califica más tarde",
      .portuguese = "Classifique mais tarde", .french = "Évaluez plus tard", .italian = "Valuta più tardi",
      .german = "Bewerten Sie später"},
     false},
    {LabelId::text_sound, "text_sound",
     {.english = "Sound", .russian = "Звук", .spanish = "Sonido", .portuguese = "Som", .french = "Du son",
      .italian = "Suono", .german = "Klang"},
     false},
    {LabelId::text_screen_frame, "text_screen_frame",
     {.english = "Screen frame", .russian = "Рамка экрана", .spanish = "Marco de la\npantalla",
      .portuguese = "Quadro de tela", .french = "Cadre d'écran", .italian = "Cornice dello\nschermo",
      .german = "Rahmen"},
     false},
    {LabelId::text_upside_down, "text_upside_down",
     {.english = "Upside Down", .russian = "Перевернуть", .spanish = "Rotación", .portuguese = "Virar",
      .french = "Tourner", .italian = "Turnover", .german = "Umdrehen"},
     false},
    {LabelId::text_color_mode, "text_color_mode",
     {.english = "Color mode", .russian = "Цветной режим", .spanish = "Modo de color", .portuguese = "Modo de cor",
      .french = "Mode de couleur", .italian = "Modalità colore", .german = "Farbmodus"},
     false},
    {LabelId::text_privacy, "text_privacy", same("Privacy Policy"), true},
    {LabelId::text_settings_back, "text_settings_back",
     {.english = "SETTINGS", .russian = "НАСТРОЙКИ", .spanish = "CONFIGURACIONES", .portuguese = "CONFIGURACOES",
      .french = "REGLAGES", .italian = "IMPOSTAZIONI", .german = "EINSTELLUNGEN"},
     false},
    {LabelId::text_pause_resume, "text_pause_resume",
     {.english = "CONTINUE", .russian = "ПРОДОЛЖИТЬ", .spanish = "CONTINUAR", .portuguese = "CONTINUAR",
      .french = "CONTINUER", .italian = "CONTINUARE", .german = "FORTSETZEN"},
     false},
    {LabelId::text_pause_restart, "text_pause_restart",
     {.english = "RESTART", .russian = "ПЕРЕЗАПУСК", .spanish = "REINICIAR", .portuguese = "REINICIAR",
      .french = "REDÉMARRER", .italian = "RIAVVIARE", .german = "NEUSTART"},
     false},
    {LabelId::text_pause_menu, "text_pause_menu",
     {.english = "MENU", .russian = "МЕНЮ", .spanish = "MENÚ", .portuguese = "CARDÁPIO", .french = "MENU",
      .italian = "MENÙ", .german = "Menü"},
     false},
}};
// clang-format on

} // namespace

std::span<const LabelRow> labelTable()
{
    return kTable;
}

const LabelRow& labelRow(LabelId id)
{
    const LabelRow& row = kTable[static_cast<std::size_t>(id)];
    assert(row.id == id && "the table follows LabelId order");
    return row;
}

std::string labelCaption(const LabelRow& row, std::string_view systemLanguage)
{
    return caption(row.captions, labelLanguage(systemLanguage));
}

void showCaption(engine::Object& object, const std::string& text)
{
    if (object.drawable().isText()) {
        object.drawable().text.text = text;
    }
}

void Label::onStart()
{
    const LabelRow& row = labelRow(id_);
    text = row.anyLanguage ? row.captions.english : labelCaption(row, device().systemLanguage());
    showCaption(object(), text);
}
