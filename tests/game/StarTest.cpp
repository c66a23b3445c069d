#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "LevelGame.h"
#include "level/InfPanel.h"
#include "level/Star_save.h"
#include "level/bell.h"
#include "names/StoredKeys.h"

using gametest::bareLevel;
using gametest::LevelGame;

namespace {

std::string starAt(const std::string& name, float x, float y)
{
    return R"({"prefab": "star", "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + "]}";
}

// Stars on the centre line below the view's centre, and a level with them.
struct CatcherGame : LevelGame {
    explicit CatcherGame(int credits, const std::vector<float>& heights, int starTarget = 3)
    {
        store.set(keys::starBay, credits);
        std::string stars;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            stars += (i == 0 ? "" : ",\n") + starAt("S" + std::to_string(i), 0.0f, heights[i]);
        }
        enterText(1, bareLevel(stars, starTarget));
        holdCamera();
    }
    // Raises the camera by hand, 0.1 a frame, so the catcher below the
    // view's centre sweeps up through the stars; counts the catch pulses.
    int raiseCameraTo(float y)
    {
        int pulses = 0;
        for (float cy = 0.1f; cy <= y + 1e-4f; cy += 0.1f) {
            placeCamera(cy);
            tick();
            pulses += Star_save::sound_star_save ? 1 : 0;
        }
        return pulses;
    }
    int starsLeft() const
    {
        int n = 0;
        for (const engine::Object* o : runtime->objects()) {
            n += o->tag() == "star" ? 1 : 0;
        }
        return n;
    }
};

} // namespace

TEST(Star, SpinsOnScreenOnlyThenSpinsGrowsFadesAndGoesAfterATouch)
{
    LevelGame g;
    g.enterText(1, bareLevel(starAt("Near", 0.8f, 0.0f) + ",\n" + starAt("Far", 0.8f, 30.0f)));
    g.tick(10);
    // 11 frames of 0.02 s at 75 degrees per second, from the first frame it was seen.
    EXPECT_NEAR(g.obj("Near").localRotation(), 10.0f * 0.02f * 75.0f, 0.2f);
    EXPECT_EQ(g.obj("Far").localRotation(), 0.0f) << "off screen: no step";

    // The ball shuttles through the star once play starts.
    engine::Object& near = g.obj("Near");
    ASSERT_TRUE(g.tickUntil([&] { return !near.shapeEnabled(); }, 200));
    EXPECT_EQ(bell::star_n_all, 1);
    const float turned = near.localRotation();
    g.tick(10);
    // The touch frame and ten more: 11 collected steps.
    EXPECT_NEAR(near.localRotation() - turned, 10.0f * 0.02f * 300.0f, 0.5f);
    EXPECT_NEAR(near.localScale().x, 1.0f + 11.0f * 0.02f * 1.2f, 1e-4f);
    EXPECT_NEAR(near.localScale().y, near.localScale().x, 1e-6f);
    EXPECT_NEAR(near.drawable().color.a, 1.0f - 11.0f * 0.02f * 1.5f, 1e-4f);
    g.tick(25);
    EXPECT_EQ(near.drawable().color.a, 0.0f) << "faded out; the alpha stays at 0";
    EXPECT_EQ(bell::star_n_all, 1) << "counted once";
    g.tick(12);
    EXPECT_NE(g.runtime->find("Near"), nullptr);
    g.tick(4);
    EXPECT_EQ(g.runtime->find("Near"), nullptr) << "removed a second after the touch";
}

TEST(Star, TouchedAfterTheLevelClosedVanishesUncounted)
{
    LevelGame g;
    g.enterText(1, bareLevel(starAt("S", 0.0f, 3.0f)));
    ASSERT_TRUE(g.waitForPlay());
    ASSERT_TRUE(g.waitForGates()); // the slide-out then takes its 1.88 s
    g.loseBall();
    g.tick();
    ASSERT_TRUE(bell::Level_close);
    // The star is put where the ball flies on, past the edge.
    engine::Object& s = g.obj("S");
    const engine::Vec3 b = g.ball().position();
    s.setPosition({b.x + 0.1f, b.y, 0.0f});
    g.tick();
    EXPECT_FALSE(s.shapeEnabled()) << "touched";
    g.tick(52);
    EXPECT_EQ(g.runtime->find("S"), nullptr);
    EXPECT_EQ(bell::star_n_all, 0);
}

namespace {

struct CatchCase {
    const char* what;
    int credits;
    std::vector<float> heights;
    int caught;
    int left;   // stars still standing once the effects are over
    int pulses; // frames with the catch pulse up: one per contact report with a catch
};

void PrintTo(const CatchCase& c, std::ostream* os)
{
    *os << c.what;
}

class StarCatcher : public testing::TestWithParam<CatchCase> {};

} // namespace

TEST_P(StarCatcher, SpendsOneCreditPerStarWhileCreditsLast)
{
    const CatchCase& c = GetParam();
    CatcherGame g(c.credits, c.heights);
    engine::Object& catcher = g.obj("StarSave");
    EXPECT_EQ(Star_save::star_bay_n, c.credits);
    EXPECT_EQ(Star_save::star_save_sum, 0);
    // Centred just above the view's lower edge, below the drag line.
    EXPECT_NEAR(catcher.localPosition().y, InfPanel::panel_y_out - 0.65f, 1e-6f);
    EXPECT_EQ(catcher.localPosition().x, 0.0f);
    EXPECT_EQ(catcher.shapeEnabled(), c.credits > 0);
    EXPECT_EQ(catcher.drawable().color.a, c.credits > 0 ? 0.5f : 0.0f);

    const int pulses = g.raiseCameraTo(2.0f);
    g.tick(55); // the caught stars' effects run out
    EXPECT_EQ(Star_save::star_save_sum, c.caught);
    EXPECT_EQ(Star_save::star_bay_n, c.credits - c.caught);
    EXPECT_EQ(bell::star_n_all, c.caught);
    EXPECT_EQ(g.starsLeft(), c.left);
    EXPECT_EQ(pulses, c.pulses);
    EXPECT_FALSE(catcher.shapeEnabled()) << "idle once the credits are spent";
    EXPECT_EQ(catcher.drawable().color.a, 0.0f);
    EXPECT_EQ(g.store.get(keys::starBay), c.credits) << "nothing stored before a win";
}

INSTANTIATE_TEST_SUITE_P(Star, StarCatcher,
                         testing::Values(CatchCase{"no credits: nothing caught", 0, {-3.0f, -2.5f}, 0, 2, 0},
                                         CatchCase{"two credits, three stars", 2, {-3.0f, -2.5f, -2.0f}, 2, 1, 2},
                                         // The other star still plays its effect and goes, uncounted.
                                         CatchCase{"last credit, two stars in one report", 1, {-3.0f, -3.0f}, 1, 0, 1}),
                         gametest::caseName<CatchCase>);

TEST(StarCatcher, CaughtStarsCountTowardTheTargetAndOnlyAWinDebitsThem)
{
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        // One star touched by the ball, two caught: 3 of a target of 3 wins, of 4 does not.
        CatcherGame g(5, {-3.0f, -2.5f}, win ? 3 : 4);
        // With the gates in, the level stands for the 1.88 s of their slide-out after it closes.
        ASSERT_TRUE(g.waitForGates());
        g.ball().find<bell>()->onContact(g.obj("GamePole"), "star");
        g.raiseCameraTo(0.6f);
        EXPECT_EQ(Star_save::star_save_sum, 1);
        EXPECT_FALSE(bell::Level_close);
        g.raiseCameraTo(1.1f);
        EXPECT_EQ(Star_save::star_save_sum, 2);
        EXPECT_EQ(Star_save::star_bay_n, 3);
        EXPECT_EQ(bell::Level_new, win) << "won in the frame of the second catch";
        if (win) {
            EXPECT_EQ(g.store.flushed().at(keys::starBay), 3);
        } else {
            g.loseBall();
            g.tick();
            ASSERT_TRUE(bell::Level_close);
            EXPECT_GT(g.ticksUntilLoad(), 0);
            EXPECT_EQ(g.store.get(keys::starBay), 5) << "a lost attempt keeps the stored balance";
            EXPECT_EQ(Star_save::star_bay_n, 5) << "taken afresh by the next attempt";
        }
    }
}
