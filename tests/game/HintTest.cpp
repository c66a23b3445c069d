// The drag hint of the first level: it shows once play starts, fades after
// the first climb, and comes back after a drag the wrong way or a few idle
// seconds. The real first level and the real furniture, played through the
// pointer; later levels never show it.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "labels/GuideLabels.h"
#include "level/Bort.h"
#include "level/Text_Level.h"
#include "level/level_hint.h"
#include "names/StoredKeys.h"

namespace {

struct HintGame : gametest::Game {
    explicit HintGame(int levelNumber = 1)
    {
        start();
        tick(2); // start-up writes the first-start values, then the menu
        runtime->loadScene(store.get(keys::levelFirst) + levelNumber - 1);
        tick();
    }
    level_hint& hint() const { return behaviour<level_hint>("Hint"); }
    // Showing fully and in its place within the view.
    bool onScreen() const { return hint().alpha() == 1.0f && std::fabs(obj("Hint").localPosition().x) < 1.0f; }
    bool gone() const { return hint().alpha() == 0.0f && std::fabs(obj("Hint").localPosition().x) > 10.0f; }
    void untilPlay()
    {
        ASSERT_TRUE(tickUntil([] { return Text_Level::Level_start; }, 200));
        ASSERT_TRUE(tickUntil([] { return !Bort::bort_lock; }, 200)); // the gates are in: drags scroll
    }
};

} // namespace

TEST(LevelHint, ShowsWhenPlayStartsWithItsCaptionAndFadesAfterTheFirstClimb)
{
    HintGame g;
    EXPECT_TRUE(g.gone()) << "nothing before the title has fallen";
    g.untilPlay();
    ASSERT_TRUE(g.tickUntil([&] { return g.onScreen(); }, 60));
    EXPECT_EQ(g.obj("HintCaption").drawable().text.text, guideCaption(GuideId::drag_down, "en"));
    EXPECT_EQ(guideCaption(GuideId::drag_down, "en"), "Drag down to climb");

    g.drag(1.5f); // the finger goes down, the view climbs
    EXPECT_FALSE(g.hint().wanted());
    EXPECT_TRUE(g.tickUntil([&] { return g.gone(); }, 40));
}

TEST(LevelHint, ComesBackAfterAWrongWayDragOrIdleSeconds)
{
    {
        HintGame g;
        g.untilPlay();
        g.drag(1.5f);
        ASSERT_TRUE(g.tickUntil([&] { return g.gone(); }, 40));
        g.drag(-1.0f); // the finger goes up: the view goes down, nothing climbs
        EXPECT_TRUE(g.hint().wanted());
        EXPECT_TRUE(g.tickUntil([&] { return g.onScreen(); }, 40));
    }
    {
        HintGame g;
        g.untilPlay();
        g.drag(1.5f);
        ASSERT_TRUE(g.tickUntil([&] { return g.gone(); }, 40));
        g.tick(100); // two seconds of nothing: still away
        EXPECT_TRUE(g.gone());
        EXPECT_TRUE(g.tickUntil([&] { return g.onScreen(); }, 200));
    }
    {
        // At the view's lower bound a wrong-way drag moves nothing at all.
        HintGame g;
        g.untilPlay();
        g.drag(1.5f);
        g.drag(-1.5f);
        ASSERT_TRUE(g.tickUntil([&] { return g.onScreen(); }, 40));
        g.drag(-1.0f);
        EXPECT_TRUE(g.hint().wanted());
    }
}

TEST(LevelHint, LaterLevelsNeverShowIt)
{
    HintGame g(2);
    g.untilPlay();
    g.tick(300);
    EXPECT_TRUE(g.gone());
}
