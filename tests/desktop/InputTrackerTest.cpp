/*
 * Feeds hand-built SDL events to an input tracker and checks the snapshot that each poll returns,
 * one poll standing for one game tick. The tracker carries state from poll to poll, so the order
 * of events and ticks is part of what is tested, and each table row starts with a new tracker.
 * Pointer and Back behaviour come from tables; the last two tests check the counts of app events
 * and the direct calls that scripted input uses instead of SDL events.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/InputTracker.h"

namespace {

using desktop::InputTracker;

// A which of 0 is an ordinary mouse; SDL_TOUCH_MOUSEID there marks a mouse event that SDL made
// from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event down(int x, int y)
{
    return mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
}
SDL_Event up(int x, int y)
{
    return mouseButton(SDL_MOUSEBUTTONUP, x, y);
}
SDL_Event motion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Touch positions are fractions of the window from 0 to 1, unlike the mouse's whole-number window
// coordinates.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// The scancode is separate from the keycode so that a key with no known keycode can still be
// recognised by its scancode. A nonzero repeat is the keyboard's auto-repeat, not a new press.
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}
SDL_Event window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}
SDL_Event plain(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// What one tick should see: events fed before the poll, then the snapshot.
struct Tick {
    std::vector<SDL_Event> events;
    // Also true for a click that began and ended before this poll, so that a short tap is not
    // lost.
    bool held;
    // True just on the tick that reports a new press; later ticks of the same hold have held
    // without pressed.
    bool pressed;
    float x = -1.0f; // -1: do not check the pointer
    float y = -1.0f;
};

struct Case {
    const char* what;
    std::vector<Tick> ticks;
};

// The caller supplies the tracker with its metrics already set, because expected pointer positions
// depend on them. Polling happens once per tick even when the tick has no events, which is how
// delayed motion and the end of a short click are seen.
void runCase(const Case& c, InputTracker& t, bool upsideDown = false)
{
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        const Tick& k = c.ticks[i];
        for (const SDL_Event& e : k.events) {
            t.handle(e);
        }
        const engine::InputSnapshot s = t.poll(upsideDown);
        EXPECT_EQ(s.held, k.held) << c.what << ", tick " << i + 1;
        EXPECT_EQ(s.pressed, k.pressed) << c.what << ", tick " << i + 1;
        // x alone switches the pointer check on, so a row that gives x must give y too.
        if (k.x >= 0.0f) {
            EXPECT_FLOAT_EQ(s.pointer.x, k.x) << c.what << ", tick " << i + 1;
            EXPECT_FLOAT_EQ(s.pointer.y, k.y) << c.what << ", tick " << i + 1;
        }
    }
}

TEST(DesktopInput, TheFingerIsTheLeftButtonOrOneTouch)
{
    // The press point wins over later motion in the same tick: down at 100, 300 and a motion to
    // 100, 313 report 100, 300, and the motion shows at the next poll. A newer press does replace
    // an older one, so 1, 1 followed by 2, 2 reports 2, 2. Whichever pointer went down first owns
    // the hold, and moves or lifts of another one change nothing until it lets go.
    const Case cases[] = {
        {"hold across ticks",
         {{{down(10, 20)}, true, true, 10, 20},
          {{motion(30, 40)}, true, false, 30, 40},
          {{up(35, 45)}, false, false, 35, 45},
          {{}, false, false}}},
        {"a click shorter than a tick is held for one tick",
         {{{down(5, 6), up(5, 6)}, true, true, 5, 6}, {{}, false, false, 5, 6}}},
        {"press, release and press again in one tick stays held",
         {{{down(1, 1), up(1, 1), down(2, 2)}, true, true, 2, 2}, {{}, true, false}}},
        {"a press and a motion in one frame: the press where it went down, the motion next tick",
         {{{down(100, 300), motion(100, 313)}, true, true, 100, 300}, {{}, true, false, 100, 313}}},
        {"a click that moves before it lifts is pressed where it went down",
         {{{down(5, 5), motion(9, 9), up(9, 9)}, true, true, 5, 5}, {{}, false, false, 9, 9}}},
        {"hovering moves the pointer without holding", {{{motion(7, 8)}, false, false, 7, 8}}},
        {"right and middle buttons are not the finger",
         {{{mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
            mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_MIDDLE)},
           false,
           false}}},
        {"mouse events made from touches are ignored",
         {{{mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
            motion(9, 9, SDL_TOUCH_MOUSEID)},
           false,
           false}}},
        {"a touch maps its 0..1 position onto the output",
         {{{finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f)}, true, true, 225, 200},
          {{finger(SDL_FINGERMOTION, 7, 0.1f, 0.5f)}, true, false, 45, 400},
          {{finger(SDL_FINGERUP, 7, 0.1f, 0.5f)}, false, false}}},
        {"a second finger is ignored until the first lifts",
         {{{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f)}, true, true, 225, 400},
          {{finger(SDL_FINGERMOTION, 2, 0.0f, 0.0f), finger(SDL_FINGERUP, 2, 0.0f, 0.0f)}, true, false, 225, 400},
          {{finger(SDL_FINGERUP, 1, 0.5f, 0.5f)}, false, false},
          {{finger(SDL_FINGERDOWN, 2, 0.0f, 1.0f)}, true, true, 0, 800}}},
        {"the mouse cannot take over a touch",
         {{{finger(SDL_FINGERDOWN, 1, 0.0f, 0.0f), down(100, 100)}, true, true, 0, 0},
          {{motion(50, 50), up(50, 50)}, true, false, 0, 0}}},
        {"losing focus lets go of the finger",
         {{{down(3, 3)}, true, true},
          {{window(SDL_WINDOWEVENT_FOCUS_LOST)}, false, false},
          {{up(3, 3)}, false, false}}},
    };
    for (const Case& c : cases) {
        InputTracker t;
        // One pixel per point on a 450 x 800 output: mouse positions pass through unchanged, and a
        // touch at 0.5, 0.25 lands on 225, 200.
        t.setMetrics({1.0f, 1.0f}, {450.0f, 800.0f});
        runCase(c, t);
    }
}

TEST(DesktopInput, PointerIsInDrawablePixelsAndTurnsWithThePicture)
{
    // A high-DPI window: two pixels per point.
    InputTracker t;
    // The scale applies to mouse positions, so 10, 20 in points becomes 20, 40 in pixels.
    t.setMetrics({2.0f, 2.0f}, {900.0f, 1600.0f});
    runCase({"high dpi", {{{down(10, 20)}, true, true, 20, 40}}}, t);

    InputTracker turned;
    turned.setMetrics({1.0f, 1.0f}, {450.0f, 800.0f});
    // A half turn measures from the opposite corner: 450 - 10 = 440 and 800 - 20 = 780. The touch
    // in the second tick arrives while the mouse holds, so it is ignored, the reverse of the
    // touch-first row above.
    runCase(
        {"upside down",
         {{{down(10, 20)}, true, true, 440, 780}, {{finger(SDL_FINGERDOWN, 1, 0.0f, 0.0f)}, true, false, 440, 780}}},
        turned, true);
}

TEST(DesktopInput, BackIsHeldForExactlyOneTickPerPress)
{
    struct BackCase {
        const char* what;
        std::vector<std::vector<SDL_Event>> ticks;
        // One entry per tick, matched by index, so both lists in a row must have the same length.
        std::vector<bool> back;
    };
    // Presses queue up, and each is given one tick of Back followed by at least one without, so
    // that the game sees separate presses. The queue is bounded: five presses in one tick yield
    // Back on ticks 1, 3 and 5 and nothing on tick 7.
    const BackCase cases[] = {
        {"escape", {{key(SDLK_ESCAPE)}, {}, {}}, {true, false, false}},
        {"backspace", {{key(SDLK_BACKSPACE)}, {}}, {true, false}},
        {"android back", {{key(SDLK_AC_BACK)}, {}}, {true, false}},
        {"android back by scancode", {{key(SDLK_UNKNOWN, 0, SDL_SCANCODE_AC_BACK)}, {}}, {true, false}},
        {"key repeat of a long press is ignored",
         {{key(SDLK_ESCAPE)}, {key(SDLK_ESCAPE, 1)}, {key(SDLK_ESCAPE, 1)}},
         {true, false, false}},
        {"two presses in one tick: two ticks of Back, apart",
         {{key(SDLK_ESCAPE), key(SDLK_ESCAPE)}, {}, {}, {}},
         {true, false, true, false}},
        {"a press on the tick after one waits a tick",
         {{key(SDLK_ESCAPE)}, {key(SDLK_ESCAPE)}, {}, {}},
         {true, false, true, false}},
        {"mashing is capped",
         {{key(SDLK_ESCAPE), key(SDLK_ESCAPE), key(SDLK_ESCAPE), key(SDLK_ESCAPE), key(SDLK_ESCAPE)},
          {},
          {},
          {},
          {},
          {},
          {},
          {}},
         {true, false, true, false, true, false, false, false}},
        {"other keys are not Back", {{key(SDLK_SPACE), key(SDLK_RETURN), key(SDLK_AC_HOME)}}, {false}},
    };
    for (const BackCase& c : cases) {
        InputTracker t;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            for (const SDL_Event& e : c.ticks[i]) {
                t.handle(e);
            }
            EXPECT_EQ(t.poll(false).back, c.back[i]) << c.what << ", tick " << i + 1;
        }
    }
}

TEST(DesktopInput, AppEventsAreCountedOncePerTick)
{
    InputTracker t;
    t.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    t.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    t.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    t.handle(plain(SDL_APP_WILLENTERBACKGROUND));
    t.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    t.handle(window(SDL_WINDOWEVENT_RESTORED));
    engine::InputSnapshot s = t.poll(false);
    // Both focus losses in the tick are counted, not merged into a flag.
    EXPECT_EQ(s.focusLost, 2);
    // Minimizing and entering the background add one each. The later focus gain and restore do not
    // take anything off either count.
    EXPECT_EQ(s.appPaused, 2);
    // Polling clears the counts, so an event is reported in a single snapshot.
    s = t.poll(false);
    EXPECT_EQ(s.focusLost, 0);
    EXPECT_EQ(s.appPaused, 0);
}

TEST(DesktopInput, ScriptedInputFollowsTheSameRules)
{
    InputTracker t;
    // A press and release before the first poll must still read as a click, just as with SDL
    // events, and then be gone at the second poll.
    t.press({4.0f, 5.0f});
    t.release();
    t.back();
    engine::InputSnapshot s = t.poll(false);
    EXPECT_TRUE(s.held);
    EXPECT_TRUE(s.pressed);
    EXPECT_TRUE(s.back);
    s = t.poll(false);
    EXPECT_FALSE(s.held);
    EXPECT_FALSE(s.back);
    t.focusLost();
    t.appPaused();
    s = t.poll(false);
    EXPECT_EQ(s.focusLost, 1);
    EXPECT_EQ(s.appPaused, 1);
}

} // namespace
