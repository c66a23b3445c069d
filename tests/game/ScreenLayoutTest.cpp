// The pause overlay and the finish screen laid out for portrait phones from
// 9:16 to 9:21 and for a 3:4 tablet, in every label language: nothing off
// screen, buttons large enough for a thumb, captions inside their buttons,
// and the overlay's buttons clear of the pause strip, where a press would
// count as resuming. Text widths are estimated a little above the real
// widths of the game's bold font, as the menu screens' layout test does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "LevelGame.h"
#include "engine/Camera.h"
#include "input/PressButton.h"
#include "level/InfPanel.h"
#include "level/PauseMenu.h"
#include "names/StoredKeys.h"
#include "tests/common/LayoutEstimate.h"

namespace {

using layout::bounds;
using layout::Box;
using layout::textSize;

constexpr float kThumb = 0.75f; // world units: about 10 mm on a phone five units wide

const engine::Vec2 kScreens[] = {{1080, 1920}, {1080, 2340}, {1080, 2520}, {1536, 2048}};
const char* const kLanguages[] = {"en", "ru", "es", "pt", "fr", "it", "de"};

const engine::Object* buttonOf(const engine::Object& o)
{
    for (const engine::Object* p = &o; p != nullptr; p = p->parent()) {
        if (p->find<PressButton>() != nullptr) {
            return p;
        }
    }
    return nullptr;
}

bool under(const engine::Object& o, const engine::Object& root)
{
    for (const engine::Object* p = &o; p != nullptr; p = p->parent()) {
        if (p == &root) {
            return true;
        }
    }
    return false;
}

// Every drawable under `root` inside the view (unless it covers the whole
// view, like a dimmer or a cover); every button thumb-sized, every caption
// inside its button. Returns the number of buttons.
int checkLayout(const engine::Runtime& runtime, const engine::Object* root, const std::string& where)
{
    const engine::View v = runtime.view();
    int buttons = 0;
    for (const engine::Object* o : runtime.objects()) {
        if (root != nullptr && !under(*o, *root)) {
            continue;
        }
        if (o->find<PressButton>() != nullptr) {
            ++buttons;
            EXPECT_GE(std::fabs(o->worldScale().x), kThumb) << where << " " << o->name();
            EXPECT_GE(std::fabs(o->worldScale().y), kThumb) << where << " " << o->name();
        }
        if (!o->hasDrawable() || o->drawable().color.a == 0.0f) {
            continue;
        }
        const Box b = bounds(*o);
        if (b.left <= v.center.x - v.halfWidth() && b.right >= v.center.x + v.halfWidth() &&
            b.bottom <= v.center.y - v.halfHeight && b.top >= v.center.y + v.halfHeight) {
            continue;
        }
        EXPECT_GE(b.left, v.center.x - v.halfWidth()) << where << " " << o->name();
        EXPECT_LE(b.right, v.center.x + v.halfWidth()) << where << " " << o->name();
        EXPECT_GE(b.bottom, v.center.y - v.halfHeight) << where << " " << o->name();
        EXPECT_LE(b.top, v.center.y + v.halfHeight) << where << " " << o->name();
        const engine::Object* button = buttonOf(*o);
        if (o->drawable().isText() && button != nullptr) {
            const engine::Vec3 c = button->position();
            const engine::Vec2 s = button->worldScale();
            EXPECT_GE(b.left, c.x - 0.5f * std::fabs(s.x)) << where << " " << o->name() << " in its button";
            EXPECT_LE(b.right, c.x + 0.5f * std::fabs(s.x)) << where << " " << o->name() << " in its button";
            EXPECT_GE(b.bottom, c.y - 0.5f * std::fabs(s.y)) << where << " " << o->name() << " in its button";
            EXPECT_LE(b.top, c.y + 0.5f * std::fabs(s.y)) << where << " " << o->name() << " in its button";
        }
    }
    return buttons;
}

std::string where(const char* screen, const char* lang, engine::Vec2 size, bool frame)
{
    return std::string(screen) + " " + lang + " " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
           (frame ? " framed" : "");
}

} // namespace

TEST(ScreenLayout, ThePauseOverlayFitsEveryScreenAndLanguageAndKeepsClearOfTheStrip)
{
    for (const engine::Vec2 screen : kScreens) {
        for (const char* lang : kLanguages) {
            for (const bool frame : {false, true}) {
                const std::string at = where("pause", lang, screen, frame);
                gametest::LevelGame g;
                g.store.set(keys::screen, frame ? 1 : 0);
                g.platform.setScreenSize(screen);
                g.platform.setLanguage(lang);
                g.enter(1);
                g.tick(3);
                g.platform.pressBack();
                g.tick(6);
                const engine::Object& overlay = g.obj("PauseOverlay");
                ASSERT_EQ(g.runtime->timeScale(), 0.0f) << at;
                EXPECT_EQ(checkLayout(*g.runtime, &overlay, at), 3) << at;
                // The strip starts 0.2 below the info panel; a button's whole area lies below it.
                const float strip = g.runtime->view().center.y + InfPanel::panel_y_targ - 0.2f;
                for (const char* name : {"PauseResume", "PauseRestart", "PauseToMenu"}) {
                    const engine::Object& b = g.obj(name);
                    EXPECT_LT(b.position().y + 0.5f * b.worldScale().y, strip) << at << " " << name;
                }
            }
        }
    }
}

TEST(ScreenLayout, TheFinishScreenFitsEveryScreenAndLanguage)
{
    for (const engine::Vec2 screen : kScreens) {
        for (const char* lang : kLanguages) {
            gametest::Game g;
            g.platform.setScreenSize(screen);
            g.platform.setLanguage(lang);
            g.start();
            g.runtime->loadScene("Finish");
            g.tick(60);
            ASSERT_EQ(g.runtime->sceneName(), "Finish");
            checkLayout(*g.runtime, nullptr, where("finish", lang, screen, false));
        }
    }
}
