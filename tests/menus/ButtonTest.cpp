// The press-button machine on a bare scene: a plain camera and one button,
// with the pointer state set by hand before each tick as the camera would
// have published it at the end of the previous one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "MenuFixture.h"
#include "engine/Behaviour.h"
#include "input/CameraController.h"
#include "input/PressButtons.h"

using menutest::Game;

namespace {

// Counts the frames in which a named click flag is up, as seen from its own
// per-frame step; placed before and after the button in the scene.
class FlagWatcher : public engine::Behaviour {
public:
    std::string flag;
    int seen = 0;
    void onUpdate() override { seen += scenes().registry().readStatic(flag).value_or(false).get<bool>() ? 1 : 0; }
};

struct ButtonScene {
    Game g;
    std::string cls;
    float scaleX;

    ButtonScene(const std::string& buttonClass, float delay, float scale_x = 1.2f) : cls(buttonClass), scaleX(scale_x)
    {
        g.registry.add<FlagWatcher>("FlagWatcher").field("flag", &FlagWatcher::flag);
        const std::string watcher = R"({"FlagWatcher": {"flag": ")" + cls + R"(::clickd"}})";
        g.start();
        g.runtime->loadSceneText("Spare", R"({"objects": [
            {"name": "Cam", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
            {"name": "Before", "behaviours": )" +
                                              watcher + R"(},
            {"name": "B", "position": [0, 1, 0], "scale": [)" +
                                              std::to_string(scale_x) + R"(, 0.8],
             "sprite": {"size": [1, 1]}, "behaviours": {")" +
                                              cls + R"(": {"svig": 0.1, "delay_click": )" + std::to_string(delay) +
                                              R"(}}},
            {"name": "After", "behaviours": )" +
                                              watcher + R"(}]})");
        g.tick(); // built, first frame, reported visible
    }

    // One frame: pointer state from a script letter, then the tick.
    void frame(char c)
    {
        const float edge = 0.5f * std::abs(scaleX);
        switch (c) {
        case '.':
            setPointer(0.1f, 1.1f, false);
            break; // up, on the button
        case 'h':
            setPointer(0.1f, 1.1f, true);
            break; // held on the button
        case 'o':
            setPointer(3.0f, 1.0f, false);
            break; // up, off
        case 'x':
            setPointer(3.0f, 1.0f, true);
            break; // held off
        case 'e':
            setPointer(edge, 1.0f, true);
            break; // held exactly on the right edge
        case 'j':
            setPointer(edge + 0.001f, 1.0f, true);
            break; // held just past the edge
        default:
            FAIL() << "bad script letter " << c;
        }
        g.tick();
    }
    static void setPointer(float x, float y, bool held)
    {
        CameraController::mousePos_x = x;
        CameraController::mousePos_y = y;
        CameraController::mouse_button = held;
    }
    bool sunk() const { return g.obj("B").localPosition().x != 0.0f; }
    int seen(const std::string& name) const { return g.obj(name).find<FlagWatcher>()->seen; }
};

struct TimingCase {
    const char* what;
    const char* cls;
    float delay;
    float timeScale;
    float scaleX;
    const char* pointer; // one letter per frame (see ButtonScene::frame)
    const char* sunk;    // 's' where the button stands pressed after the frame
    const char* clicks;  // 'C' where the class's flag is up after the frame
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.what;
}

class ButtonTiming : public testing::TestWithParam<TimingCase> {};

} // namespace

// Frame 1 is the first step after the button came on screen (the reset
// row). A press seen in frame 3 sinks the button in frame 4; the release
// seen in frame 6 springs it back in frame 7; the delay takes at least one
// frame; the flag is up for exactly one frame after it.
TEST_P(ButtonTiming, OneRowPerFrame)
{
    const TimingCase& c = GetParam();
    ButtonScene s(c.cls, c.delay, c.scaleX);
    s.g.runtime->setTimeScale(c.timeScale);
    std::string sunk;
    std::string clicks;
    for (const char* p = c.pointer; *p != '\0'; ++p) {
        s.frame(*p);
        sunk += s.sunk() ? 's' : '-';
        clicks += s.g.flag(c.cls) ? 'C' : '-';
    }
    EXPECT_EQ(sunk, c.sunk);
    EXPECT_EQ(clicks, c.clicks);
    const int expected = static_cast<int>(std::count(clicks.begin(), clicks.end(), 'C'));
    EXPECT_EQ(s.seen("Before"), expected) << "a reader stepping before the button sees each click once";
    EXPECT_EQ(s.seen("After"), expected) << "a reader stepping after the button sees each click once";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonTiming,
    testing::Values(
        TimingCase{"tap with no delay", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhh.......",
                   "---sss------",
                   "--------C---"},
        TimingCase{"tap with a delay of 0.05 s at 0.02 s frames", "mbuton_play", 0.05f, 1.0f, 1.2f,
                   "..hhh..........",
                   "---sss---------",
                   "-----------C---"},
        TimingCase{"sliding off cancels, back on presses again", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhxxxhhh.......",
                   "---ss---sss------",
                   "-------------C---"},
        TimingCase{"released off the button raises nothing", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhhxo.......",
                   "---sss--------",
                   "--------------"},
        TimingCase{"held forever stays sunk", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhhhhhhhhhhhhhhhhh",
                   "---sssssssssssssssss",
                   "--------------------"},
        TimingCase{"a press that slides on counts", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..xxhh.......",
                   "-----ss------",
                   "---------C---"},
        TimingCase{"two clicks in a row need the full cycle", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhh.....hh.......",
                   "---sss-----ss------",
                   "--------C------C---"},
        TimingCase{"a press held through the reset counts once armed", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..hhh....hhh.......",
                   "---sss-----ss------",
                   "--------C------C---"},
        TimingCase{"the edge of the hit area is on it", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..eee.......",
                   "---sss------",
                   "--------C---"},
        TimingCase{"just past the edge is off", "mbuton_play", 0.0f, 1.0f, 1.2f,
                   "..jjj.......",
                   "------------",
                   "------------"},
        TimingCase{"a negative scale hits the same area", "mbuton_play", 0.0f, 1.0f, -1.2f,
                   "..eee.....jjj.....",
                   "---sss------------",
                   "--------C---------"},
        TimingCase{"paused: an unscaled button completes its delay", "mbuton_resume", 0.05f, 0.0f, 1.2f,
                   "..hhh..........",
                   "---sss---------",
                   "-----------C---"},
        TimingCase{"paused: a scaled button waits in its delay", "settings_back", 0.05f, 0.0f, 1.2f,
                   "..hhh..........",
                   "---sss---------",
                   "---------------"},
        TimingCase{"paused: a scaled button with no delay still clicks", "settings_back", 0.0f, 0.0f, 1.2f,
                   "..hhh.......",
                   "---sss------",
                   "--------C---"}),
    menutest::caseName<TimingCase>);
// clang-format on

TEST(Button, WaitsUntilDrawnAndDropsAPressWhenItLeavesTheScreen)
{
    ButtonScene s("mbuton_play", 0.0f);
    s.frame('.');
    s.frame('h');
    s.frame('h');
    ASSERT_TRUE(s.sunk());

    // The view moves away while the button is held down: the press is
    // dropped where it stands, without springing back.
    s.g.obj("Cam").setLocalPosition({0.0f, 50.0f, -10.0f});
    s.frame('h');
    s.frame('.');
    s.frame('.');
    s.frame('.');
    EXPECT_TRUE(s.sunk()) << "off screen nothing steps, the button stays where it was";
    EXPECT_FALSE(s.g.flag("mbuton_play"));

    // Back on screen it first resets, and the release seen off screen raised nothing.
    s.g.obj("Cam").setLocalPosition({0.0f, 0.0f, -10.0f});
    s.frame('.');
    s.frame('.');
    EXPECT_FALSE(s.sunk());
    std::string clicks;
    for (int i = 0; i < 8; ++i) {
        s.frame('.');
        clicks += s.g.flag("mbuton_play") ? 'C' : '-';
    }
    EXPECT_EQ(clicks, "--------");
}

TEST(Button, ABuiltButtonOffScreenNeverReacts)
{
    Game g;
    g.start();
    g.runtime->loadSceneText("Spare", R"({"objects": [
        {"name": "Cam", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
        {"name": "B", "position": [0, 20, 0], "sprite": {"size": [1, 1]},
         "behaviours": {"mbuton_play": {"svig": 0.1, "delay_click": 0}}}]})");
    g.tick();
    CameraController::mousePos_x = 0.0f;
    CameraController::mousePos_y = 20.0f;
    CameraController::mouse_button = true;
    g.tick(5);
    CameraController::mouse_button = false;
    g.tick(10);
    EXPECT_EQ(g.obj("B").localPosition().x, 0.0f);
    EXPECT_FALSE(g.flag("mbuton_play"));
}

// A flag raised in the frame its scene is left: the seven classes marked to
// clear it do so when destroyed; the others keep it until a button of their
// class runs its first frame in the next scene, before any controller reads it.
TEST(Button, FlagsLeftByAnUnloadedSceneAreClearedByTheirRule)
{
    struct Row {
        const char* cls;
        bool clearedOnDestroy;
    };
    const Row rows[] = {
        {"mbuton_play", true},       {"mbuton_levels", true},      {"mbuton_settings", true},
        {"menu_back", false},        {"levels_back", true},        {"mbuton_sound", false},
        {"mbuton_screen", false},    {"mbuton_UpsideDown", false}, {"mbuton_color_settings", false},
        {"mbuton_private", true},    {"settings_back", false},     {"mbuton_rating_yes", true},
        {"mbuton_rating_not", true}, {"mbuton_resume", false},     {"mbuton_restart", false},
        {"mbuton_menu", false},
    };
    for (const Row& r : rows) {
        Game g;
        g.start();
        const std::string scene = std::string(R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}},
            {"name": "B", "sprite": {"size": [1, 1]}, "behaviours": {")") +
                                  r.cls + R"(": {}}}]})";
        g.runtime->loadSceneText("Spare", scene);
        g.tick();
        auto& flag = std::get<bool*>(g.registry.statics().at(std::string(r.cls) + "::clickd"));
        *flag = true;
        g.runtime->loadSceneText("Spare", R"({"objects": []})");
        g.tick();
        EXPECT_EQ(*flag, !r.clearedOnDestroy) << r.cls;
        g.runtime->loadSceneText("Spare", scene);
        g.tick();
        EXPECT_FALSE(*flag) << r.cls << ": cleared by the first frame of the next button";
    }
}
