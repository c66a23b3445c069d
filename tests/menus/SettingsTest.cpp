#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/Platform.h"
#include "engine/Store.h"

using menutest::Game;

namespace {

struct Settings : Game {
    explicit Settings(const std::string& lang = "en", std::map<std::string, int> values = {})
    {
        platform.setLanguage(lang);
        settle();
        for (const auto& [k, v] : values) {
            store.set(k, v);
        }
        start("Menu_Settings");
        tick();
    }

    // Taps a button and waits until the screen has acted on it and, after a
    // change, has been loaded again and is ready for the next press.
    void choose(const std::string& button, const std::string& cls)
    {
        tap(button);
        ASSERT_TRUE(tickUntil([&] { return flag(cls); }, 30)) << button;
        tick(3);
    }
    std::string value(const std::string& row) const { return obj(row + "Value").drawable().text.text; }
    engine::MemoryStore& memory() const { return dynamic_cast<engine::MemoryStore&>(store); }
};

struct ValueCase {
    const char* what;
    const char* lang;
    const char* key;
    int stored;
    const char* row;
    const char* expected;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.what;
}

class SettingsValues : public testing::TestWithParam<ValueCase> {};

} // namespace

TEST_P(SettingsValues, ShowTheStoredValueInTheLabelLanguage)
{
    const ValueCase& c = GetParam();
    Settings g(c.lang, {{c.key, c.stored}});
    EXPECT_EQ(g.value(c.row), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsValues,
    testing::Values(ValueCase{"sound on", "en", keys::sound, 1, "Sound", "On"},
                    ValueCase{"sound off", "en", keys::sound, 0, "Sound", "Off"},
                    ValueCase{"sound 2 shows off", "en", keys::sound, 2, "Sound", "Off"},
                    ValueCase{"sound off in French", "fr", keys::sound, 0, "Sound", "De"},
                    ValueCase{"sound off in Italian", "it", keys::sound, 0, "Sound", "Via"},
                    ValueCase{"sound off in Portuguese", "pt", keys::sound, 0, "Sound", "Fora"},
                    ValueCase{"sound off in Spanish", "es", keys::sound, 0, "Sound", "Off"},
                    ValueCase{"sound off in German", "de", keys::sound, 0, "Sound", "Aus"},
                    ValueCase{"frame on in Russian", "ru", keys::screen, 1, "Screen", "Вкл"},
                    ValueCase{"frame off in Russian", "ru", keys::screen, 0, "Screen", "Выкл"},
                    ValueCase{"frame 3 shows off", "en", keys::screen, 3, "Screen", "Off"},
                    ValueCase{"upside down on", "de", keys::upsideDown, 1, "UpsideDown", "On"},
                    ValueCase{"upside down auto in Russian", "ru", keys::upsideDown, 0, "UpsideDown", "Авто"},
                    ValueCase{"upside down 5 shows auto", "en", keys::upsideDown, 5, "UpsideDown", "Auto"},
                    ValueCase{"colour grey", "en", keys::colorOn, 0, "Color", "Gray"},
                    ValueCase{"colour grey in Russian", "ru", keys::colorOn, 0, "Color", "Серый"},
                    ValueCase{"colour grey in Portuguese", "pt", keys::colorOn, 0, "Color", "Cinzento"},
                    ValueCase{"colour grey in Italian", "it", keys::colorOn, 0, "Color", "Grigio"},
                    ValueCase{"colour grey in German", "de", keys::colorOn, 0, "Color", "Grau"},
                    ValueCase{"colour on in Russian", "ru", keys::colorOn, 1, "Color", "Вкл"},
                    ValueCase{"colour auto in Russian", "ru", keys::colorOn, 2, "Color", "Авто"},
                    ValueCase{"colour 3 leaves the label empty", "en", keys::colorOn, 3, "Color", ""},
                    ValueCase{"colour -1 leaves the label empty", "en", keys::colorOn, -1, "Color", ""}),
    menutest::caseName<ValueCase>);

TEST(Settings, TheColourModeCyclesGreyOnAutoGrey)
{
    Settings g("en", {{keys::colorOn, 2}});
    EXPECT_EQ(g.value("Color"), "Auto");
    const std::pair<int, const char*> steps[] = {{0, "Gray"}, {1, "On"}, {2, "Auto"}, {0, "Gray"}};
    for (const auto& [stored, shown] : steps) {
        const int flushes = g.memory().flushCount();
        g.choose("Color", "mbuton_color_settings");
        EXPECT_EQ(g.store.get(keys::colorOn), stored);
        EXPECT_EQ(g.memory().flushed().at(keys::colorOn), stored);
        EXPECT_GT(g.memory().flushCount(), flushes);
        EXPECT_EQ(g.value("Color"), shown);
        EXPECT_EQ(g.runtime->sceneName(), "Menu_Settings");
    }
}

TEST(Settings, AColourModeOfTwoOrMoreGoesToGrey)
{
    Settings g("en", {{keys::colorOn, 7}});
    g.choose("Color", "mbuton_color_settings");
    EXPECT_EQ(g.store.get(keys::colorOn), 0);
}

TEST(Settings, SoundChangesTheVolumeBeforeTheScreenReloads)
{
    struct Step {
        int storedBefore;
        int storedAfter;
        float volume;
        const char* shown;
    };
    const Step steps[] = {{1, 0, 0.0f, "Off"}, {0, 1, 0.6f, "On"}, {2, 0, 0.0f, "Off"}};
    for (const Step& s : steps) {
        Settings g("en", {{keys::sound, s.storedBefore}});
        g.tap("Sound");
        ASSERT_TRUE(g.tickUntil([&] { return g.flag("mbuton_sound"); }, 30));
        g.tick();
        // The screen has acted; its reload takes effect in the next tick.
        EXPECT_EQ(g.runtime->sceneName(), "Menu_Settings");
        EXPECT_FLOAT_EQ(g.platform.listenerVolume(), s.volume) << s.storedBefore;
        EXPECT_EQ(g.memory().flushed().at(keys::sound), s.storedAfter);
        g.tick();
        EXPECT_EQ(g.value("Sound"), s.shown);
    }
}

TEST(Settings, ScreenFrameAndUpsideDownToggle)
{
    Settings g;
    g.choose("Screen", "mbuton_screen");
    EXPECT_EQ(g.memory().flushed().at(keys::screen), 1);
    EXPECT_EQ(g.value("Screen"), "On");
    g.choose("Screen", "mbuton_screen");
    EXPECT_EQ(g.memory().flushed().at(keys::screen), 0);
    EXPECT_EQ(g.value("Screen"), "Off");

    g.choose("UpsideDown", "mbuton_UpsideDown");
    EXPECT_EQ(g.memory().flushed().at(keys::upsideDown), 1);
    EXPECT_EQ(g.value("UpsideDown"), "On");
    g.choose("UpsideDown", "mbuton_UpsideDown");
    EXPECT_EQ(g.memory().flushed().at(keys::upsideDown), 0);
    EXPECT_EQ(g.value("UpsideDown"), "Auto");
    EXPECT_EQ(g.platform.orientations(), (std::vector<engine::Orientation>{engine::Orientation::PortraitUpsideDown,
                                                                           engine::Orientation::AutoPortrait}))
        << "at once, and never landscape";
}

TEST(Settings, BackKeyAndBackButtonReturnToTheMenuWithoutItsFadeIn)
{
    for (bool key : {true, false}) {
        Settings g;
        const int flushes = g.memory().flushCount();
        if (key) {
            g.platform.pressBack();
            g.tick();
        } else {
            g.tap("Back");
            ASSERT_TRUE(g.tickUntil([&] { return g.flag("settings_back"); }, 30));
            g.tick();
        }
        EXPECT_EQ(g.store.get(keys::blackout), 0);
        EXPECT_EQ(g.memory().flushCount(), flushes) << "written, not flushed";
        g.tick();
        ASSERT_EQ(g.runtime->sceneName(), "Menu");
        EXPECT_EQ(g.obj("Blackout").drawable().color.a, 0.0f);
    }
}

TEST(Settings, ThePrivacyButtonOpensThePolicyAndChangesNothing)
{
    Settings g;
    const auto before = g.store.snapshot();
    g.tap("Privacy");
    ASSERT_TRUE(g.tickUntil([&] { return !g.platform.linksOpened().empty(); }, 30));
    EXPECT_EQ(g.platform.linksOpened(), std::vector<std::string>{"privacy.html"});
    g.tick(30);
    EXPECT_EQ(g.runtime->sceneName(), "Menu_Settings");
    EXPECT_EQ(g.store.snapshot(), before);
    EXPECT_EQ(g.platform.linksOpened().size(), 1u);
}
