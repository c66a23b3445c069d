#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Registry.h"
#include "input/CameraController.h"
#include "level/Bort.h"
#include "level/InfPanel.h"
#include "menus/menu_blackout.h"
#include "names/StoredKeys.h"
#include "platform/headless/Driver.h"

namespace {

// A scene with nothing but a camera: authored half-height 5, bounds from the test.
struct CameraScene : ::testing::Test {
    engine::Registry registry;
    std::unique_ptr<platform::Driver> d;

    void SetUp() override
    {
        registry.add<CameraController>("CameraController")
            .field("screen_on", &CameraController::screen_on)
            .field("cam_max", &CameraController::cam_max)
            .field("cam_min", &CameraController::cam_min);
        Bort::bort_lock = false;
        InfPanel::panel_y_out = 0.0f;
        menu_blackout::cam_start = 0.0f;
        d = std::make_unique<platform::Driver>(registry, "");
        d->platform().setFrameSeconds(0.02f);
    }

    void load(bool screenOn, float camMin = -100.0f, float camMax = 100.0f, float startY = 0.0f)
    {
        d->platform().addFile("build.json", R"({"scenes": [{"name": "One", "file": "one.json"}]})");
        d->platform().addFile("one.json", R"({"objects": [{"name": "Cam", "position": [0, )" + std::to_string(startY) +
                                              R"(, -10], "camera": {"halfHeight": 5}, "behaviours": {"CameraController":
            {"screen_on": )" + (screenOn ? "true" : "false") +
                                              R"(, "cam_min": )" + std::to_string(camMin) + R"(, "cam_max": )" +
                                              std::to_string(camMax) + "}}}]}");
        d->start();
        d->tick();
    }
    float halfHeight() { return d->find("Cam")->camera()->halfHeight; }
    float camY() { return d->find("Cam")->position().y; }
};

} // namespace

TEST_F(CameraScene, ViewSizeFollowsTheScreenShapeFrameOptionAndZoom)
{
    struct Case {
        float w, h;
        bool screenOn;
        int frameOption;
        float zoom;
        float expected;
    };
    const Case cases[] = {
        {1080, 1920, true, 0, 0, 2.5f * 1920.0f / 1080.0f},        // exactly 16:9 counts as tall
        {1080, 1920, true, 1, 0, 2.5f * 1920.0f / 1080.0f * 1.2f}, // frame on in a level
        {1080, 1920, false, 1, 0, 2.5f * 1920.0f / 1080.0f},       // frame ignored in a menu
        {1080, 2340, true, 0, 0, 2.5f * 2340.0f / 1080.0f},
        {1536, 2048, true, 0, 0, 5.0f}, // 3:4 keeps the authored size
        {1536, 2048, true, 1, 0, 6.0f},
        {1080, 1920, false, 0, 0.8f, 2.5f * 1920.0f / 1080.0f * 0.8f}, // the main menu's zoom
    };
    for (const Case& c : cases) {
        SetUp();
        menu_blackout::cam_start = c.zoom;
        d->platform().setScreenSize({c.w, c.h});
        d->platform().store().set(keys::screen, c.frameOption);
        load(c.screenOn);
        EXPECT_NEAR(halfHeight(), c.expected, 1e-5f) << c.w << "x" << c.h << " frame " << c.frameOption;
    }
}

TEST_F(CameraScene, PressAnchorsAndTheDragMovesTheContentWithTheFinger)
{
    load(false);
    d->pressWorld({0.0f, 1.0f});
    d->tick();
    EXPECT_FLOAT_EQ(camY(), 0.0f); // the press only anchors
    EXPECT_TRUE(CameraController::mouse_button);
    d->moveWorld({0.0f, 0.5f}); // the finger moves down by 0.5
    d->tick();
    EXPECT_NEAR(camY(), 0.5f, 1e-5f); // 20 ms frames snap to the target
    EXPECT_NEAR(CameraController::CameraController_cam_y, 0.5f, 1e-5f);
    EXPECT_NEAR(CameraController::mousePos_y, 0.5f, 1e-5f); // mapped before the scroll
    d->release();
    d->tick();
    EXPECT_FALSE(CameraController::mouse_button);
    EXPECT_NEAR(camY(), 0.5f, 1e-5f);
}

TEST_F(CameraScene, TargetIsClampedToTheBounds)
{
    load(false, -1.0f, 2.0f);
    d->pressWorld({0.0f, 4.0f});
    d->tick();
    d->moveWorld({0.0f, -4.0f}); // asks for +8
    d->tick();
    EXPECT_NEAR(camY(), 2.0f, 1e-5f);
}

TEST_F(CameraScene, NoDragBelowThePanelLineOrWhileTheGatesMove)
{
    InfPanel::panel_y_out = -3.0f; // drag line at camera y - 3.65
    load(true);
    d->pressWorld({0.0f, -4.0f}); // below the line: no anchor
    d->tick();
    d->moveWorld({0.0f, -3.9f});
    d->tick();
    EXPECT_FLOAT_EQ(camY(), 0.0f);
    d->release();
    d->tick();

    Bort::bort_lock = true;
    d->pressWorld({0.0f, 1.0f});
    d->tick();
    d->moveWorld({0.0f, 0.8f});
    d->tick();
    EXPECT_FLOAT_EQ(camY(), 0.0f);
}

TEST_F(CameraScene, FarTargetsEaseSlowlyInLevelsAndReanchor)
{
    d->platform().setFrameSeconds(1.0f / 60.0f);
    InfPanel::panel_y_out = -3.0f; // keep the drag line out of the way
    load(true);
    d->pressWorld({0.0f, 2.0f});
    d->tick();
    d->moveWorld({0.0f, -2.0f}); // target 4: far more than sqrt(2) per frame
    d->tick();
    // deltaPos 4, kSpeed 1/33: a small step, and the anchor jumps to the finger.
    const float w = (1.0f / 60.0f) * 50.0f * (1.0f / 33.0f);
    EXPECT_NEAR(camY(), 4.0f * w, 1e-4f);
    d->tick(30); // re-anchored: the travel not followed is dropped
    EXPECT_LT(camY(), 1.0f);
}

TEST_F(CameraScene, LowerBoundRatchetsUpWhileDraggingInLevels)
{
    // The same long upward drag from y 10 with the bound at 7.5: a menu camera
    // follows it down to the bound; a level camera never goes more than 1
    // below where it stood when the drag found the bound over 2 below it.
    for (const bool level : {false, true}) {
        SetUp();
        load(level, 7.5f, 100.0f, 10.0f);
        const float y0 = camY();
        const float top = d->runtime().view().center.y;
        d->pressWorld({0.0f, top + 0.5f});
        d->tick();
        d->moveWorld({0.0f, top + 4.0f});
        d->tick(200);
        if (level) {
            // The camera glides a little toward 0 during the press tick first.
            EXPECT_GE(camY(), y0 - 1.1f);
        } else {
            EXPECT_NEAR(camY(), 7.5f, 1e-4f);
        }
    }
}

TEST_F(CameraScene, ZeroFrameTimeKeepsTheCameraStillAndResetsTheAnchor)
{
    load(false);
    d->pressWorld({0.0f, 1.0f});
    d->tick();
    d->moveWorld({0.0f, 0.0f});
    d->tick();
    EXPECT_NEAR(camY(), 1.0f, 1e-5f);
    d->runtime().setTimeScale(0.0f);
    d->moveWorld({0.0f, -1.0f});
    d->tick(5);
    EXPECT_NEAR(camY(), 1.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(CameraController::CameraController_cam_y));
}

TEST_F(CameraScene, PointerStateIsClearedWithTheScene)
{
    load(false);
    d->pressWorld({1.0f, 1.0f});
    d->tick(2);
    EXPECT_TRUE(CameraController::mouse_button);
    d->runtime().loadSceneText("Empty", R"({"objects": []})");
    d->tick();
    EXPECT_FALSE(CameraController::mouse_button);
    EXPECT_EQ(CameraController::mousePos_x, 0.0f);
    EXPECT_EQ(CameraController::mousePos_y, 0.0f);
    EXPECT_EQ(CameraController::CameraController_cam_y, 0.0f);
}
