#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/ContactPhase.h"

using fixture::Game;
using fixture::hookLog;

namespace {

int count(const std::string& entry)
{
    return static_cast<int>(std::count(hookLog().begin(), hookLog().end(), entry));
}

// A ball moving right at `speed` toward a thin wall at x = 2.
std::string ballAndWall(float speed, float wallWidth, const char* wallShape = nullptr, float ballX = 0.0f,
                        float ballY = 0.0f, const std::string& wallExtra = "")
{
    const std::string shape = wallShape ? wallShape : "{\"box\": [" + std::to_string(wallWidth) + ", 2]}";
    return R"({"objects": [
        {"name": "Ball", "tag": "bell", "shape": {"circle": 0.1}, "position": [)" +
           std::to_string(ballX) + "," + std::to_string(ballY) + R"(],
         "behaviours": {"Recorder": {}, "Mover": {"vx": )" +
           std::to_string(speed) + R"(}}},
        {"name": "Wall", "tag": "block", "position": [2, 0], )" +
           wallExtra + R"( "shape": )" + shape + R"(,
         "behaviours": {"Recorder": {}}}
    ]})";
}

// A column of boxes B0, B1, ... at x 0, `gap` apart, and then `probe` (one
// more object) in a scene of its own.
std::string columnAndProbe(int n, double gap, const char* box, bool recorded, const std::string& probe)
{
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < n; ++i) {
        scene += (i ? "," : "") + std::string(R"({"name": "B)") + std::to_string(i) + R"(", "position": [0, )" +
                 std::to_string(gap * i) + R"(], "shape": {"box": )" + box + "}" +
                 (recorded ? R"(, "behaviours": {"Recorder": {}}})" : "}");
    }
    return scene + ", " + probe + "]}";
}

} // namespace

TEST(Contacts, ReportedOnceToBothSidesWhileTheyOverlap)
{
    Game g({{"One", ballAndWall(1.0f, 1.0f)}});
    g.platform.setFrameSeconds(0.1f);
    g.tick(30); // the ball enters the wall at x 1.4 and stays inside it until x 2.6
    EXPECT_EQ(count("Ball.contact:block"), 1);
    EXPECT_EQ(count("Wall.contact:bell"), 1);
}

TEST(Contacts, ReportedAgainOnlyAfterSeparating)
{
    Game g({{"One", ballAndWall(0.0f, 1.0f, nullptr, 2.0f)}});
    g.tick(3);
    EXPECT_EQ(count("Ball.contact:block"), 1);
    g.obj("Ball").setLocalPosition({-5, 0, 0});
    g.tick(2);
    g.obj("Ball").setLocalPosition({2, 0, 0});
    g.tick(2);
    EXPECT_EQ(count("Ball.contact:block"), 2);
}

TEST(Contacts, SwitchingAShapeOffAndOnReportsANewContact)
{
    Game g({{"One", ballAndWall(0.0f, 1.0f, nullptr, 2.0f)}});
    g.tick();
    // Off for a tick, then on again.
    g.obj("Wall").setShapeEnabled(false);
    g.tick();
    EXPECT_EQ(count("Ball.contact:block"), 1);
    g.obj("Wall").setShapeEnabled(true);
    g.tick();
    EXPECT_EQ(count("Ball.contact:block"), 2);
    // Off and on between two ticks counts too.
    g.obj("Wall").setShapeEnabled(false);
    g.obj("Wall").setShapeEnabled(true);
    g.tick();
    EXPECT_EQ(count("Ball.contact:block"), 3);
    // A switched-off shape reports nothing at all.
    g.obj("Wall").setShapeEnabled(false);
    g.obj("Ball").setLocalPosition({-5, 0, 0});
    g.tick();
    g.obj("Ball").setLocalPosition({2, 0, 0});
    g.tick(3);
    EXPECT_EQ(count("Ball.contact:block"), 3);
}

// A pair of shapes that stayed exactly where they were is not tested again:
// it keeps what its last test found. Each step changes the scene (or not),
// ticks once, and gives the contacts reported so far.
TEST(Contacts, AStillPairKeepsWhatItsLastTestFound)
{
    struct Step {
        void (*change)(Game& g);
        int contacts;
    };
    struct Case {
        const char* what;
        float ballX, ballY;
        std::vector<Step> steps;
    };
    auto none = [](Game&) {};
    const Case cases[] = {
        {"swept through the wall, then still beyond it",
         0.0f,
         0.0f,
         {{none, 0},
          {[](Game& g) {
               g.obj("Ball").setLocalPosition({4, 0, 0});
           },
           1},
          {none, 1},
          {none, 1},
          {[](Game& g) {
               g.obj("Wall").setLocalPosition({4, 0, 0});
           },
           2}}},
        {"touching, then the wall turns away in place and back",
         2.0f,
         0.9f,
         {{none, 1},
          {none, 1},
          {[](Game& g) { g.obj("Wall").setLocalRotation(90); }, 1},
          {none, 1},
          {[](Game& g) { g.obj("Wall").setLocalRotation(0); }, 2}}},
        {"touching, then the wall shrinks away and grows back",
         2.0f,
         0.9f,
         {{none, 1},
          {[](Game& g) {
               g.obj("Wall").setLocalScale({1, 0.5f});
           },
           1},
          {none, 1},
          {[](Game& g) {
               g.obj("Wall").setLocalScale({1, 1});
           },
           2},
          {none, 2}}},
        {"touching, then the wall's own box shrinks away and grows back",
         2.0f,
         0.9f,
         {{none, 1},
          {[](Game& g) {
               g.obj("Wall").shape().size = {0.05f, 1.0f};
           },
           1},
          {none, 1},
          {[](Game& g) {
               g.obj("Wall").shape().size = {0.05f, 2.0f};
           },
           2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g({{"One", ballAndWall(0.0f, 0.05f, nullptr, c.ballX, c.ballY)}});
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].change(g);
            g.tick();
            EXPECT_EQ(count("Ball.contact:block"), c.steps[i].contacts) << "step " << i;
        }
    }
}

TEST(Contacts, FastShapesAreSweptThroughThinOnes)
{
    struct Case {
        float fps;
        float speed;
        float wall;
    };
    // 4.25 units/s at 20 fps moves 0.21 a tick, past a 0.05 wall and a 0.1 ball.
    for (const Case c : {Case{20, 4.25f, 0.05f}, Case{10, 9.0f, 0.02f}, Case{60, 3.5f, 0.01f}}) {
        Game g({{"One", ballAndWall(c.speed, c.wall)}});
        g.platform.setFrameSeconds(1.0f / c.fps);
        g.tick(static_cast<int>(c.fps * 2.0f));
        EXPECT_EQ(count("Ball.contact:block"), 1) << c.fps << " fps";
        EXPECT_GT(g.obj("Ball").position().x, 3.0f);
    }
}

TEST(Contacts, BoxesFollowScaleAndRotation)
{
    struct Case {
        const char* name;
        float ballY;
        float rotation;
        float scaleY;
        bool touches;
    };
    // The wall is a 0.2 x 2 box at x 2; the ball is a 0.1 circle at (2, ballY).
    for (const Case c :
         {Case{"inside", 0.9f, 0, 1, true}, Case{"above", 1.3f, 0, 1, false}, Case{"scaled up", 1.3f, 0, 2, true},
          Case{"turned flat", 0.9f, 90, 1, false}, Case{"turned, on its length", 0.0f, 90, 1, true}}) {
        const std::string wall =
            "\"rotation\": " + std::to_string(c.rotation) + ", \"scale\": [1, " + std::to_string(c.scaleY) + "],";
        Game g({{"One", ballAndWall(0.0f, 0.2f, nullptr, 2.0f, c.ballY, wall)}});
        g.tick();
        EXPECT_EQ(count("Ball.contact:block"), c.touches ? 1 : 0) << c.name;
    }
}

TEST(Contacts, CirclesAgainstCircles)
{
    Game g({{"One", ballAndWall(0.0f, 0.0f, "{\"circle\": 0.5}", 1.45f)}}); // gap 0.55 < 0.6
    g.tick();
    EXPECT_EQ(count("Wall.contact:bell"), 1);
    g.obj("Ball").setLocalPosition({1.3f, 0, 0}); // gap 0.7 > 0.6: apart
    g.tick();
    g.obj("Ball").setLocalPosition({2.0f, 0.55f, 0});
    g.tick();
    EXPECT_EQ(count("Wall.contact:bell"), 2);
}

TEST(Contacts, ManyShapesInAColumnOnlyPairWithNeighbours)
{
    Game g({{"One", columnAndProbe(400, 1.0, "[1, 0.5]", false,
                                   R"({"name": "Probe", "position": [0, 100.3], "shape": {"box": [1, 0.5]},
                                       "behaviours": {"Recorder": {}}})")}});
    g.tick();
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"Probe.create", "Probe.start", "Probe.contact:", "Probe.update",
                                                   "Probe.late"}));
}

// A probe climbing or falling along a column passes every box in turn, so
// the y order changes between steps while the same shapes stay (and, halfway,
// while one of them is switched off and on): each box is met once, none missed.
TEST(Contacts, AShapePassingOthersAlongYMeetsEachOnce)
{
    for (const float dy : {0.5f, -0.5f}) {
        SCOPED_TRACE(dy);
        const float start = dy > 0.0f ? -2.0f : 20.0f;
        Game g({{"One", columnAndProbe(10, 2.0, "[1, 0.5]", false,
                                       R"({"name": "Probe", "position": [0, )" + std::to_string(start) +
                                           R"(], "shape": {"box": [1, 0.5]}, "behaviours": {"Recorder": {}}})")}});
        g.tick();
        for (int step = 1; step <= 44; ++step) {
            g.obj("Probe").setLocalPosition({0, start + dy * static_cast<float>(step), 0});
            if (step == 20) {
                g.obj("B5").setShapeEnabled(false);
            }
            if (step == 21) {
                g.obj("B5").setShapeEnabled(true);
            }
            g.tick();
        }
        EXPECT_EQ(count("Probe.contact:"), 10);
    }
}

// A column of boxes touching their neighbours stands still while a probe
// crosses it, stops inside it for a while and goes on: the still boxes'
// pairs, kept from step to step untested, are never lost and met again, and
// the probe meets each box it overlaps once, moving or stopped.
TEST(Contacts, StillPairsStayTouchingWhileAnotherShapeMovesAndStops)
{
    Game g({{"One", columnAndProbe(6, 0.8, "[1, 1]", true,
                                   R"({"name": "Probe", "position": [-5, 0.4], "shape": {"box": [0.5, 0.5]},
                                       "behaviours": {"Recorder": {}}})")}});
    g.tick();
    float x = -5.0f;
    for (int step = 0; step < 60; ++step) {
        if (step < 20 || step >= 30) { // stopped at x = 0 for ten steps
            x += 0.25f;
        }
        g.obj("Probe").setLocalPosition({x, 0.4f, 0});
        g.tick();
    }
    EXPECT_EQ(count("Probe.contact:"), 2);     // B0 and B1
    const int expected[] = {2, 3, 2, 2, 2, 1}; // neighbours, and the probe for B0 and B1
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(count("B" + std::to_string(i) + ".contact:"), expected[i]) << i;
    }
}

namespace {

// Spawns a recorded circle at its own place in its first update.
class ShapeMaker : public engine::Behaviour {
public:
    void onUpdate() override
    {
        engine::Object& made = scenes().spawn("Made");
        made.setLocalPosition(object().localPosition());
        made.shape().kind = engine::TriggerShape::Kind::Circle;
        made.shape().radius = 0.3f;
        made.addBehaviour(std::make_unique<fixture::Recorder>());
        setUpdating(false);
    }
};

// The pairs of switched-on shapes that overlap, worked out from scratch
// (no turns, no offsets in the scene below).
std::set<std::pair<std::string, std::string>> overlapping(const engine::Runtime& runtime)
{
    std::vector<std::pair<const engine::Object*, engine::ContactPhase::Proxy>> shapes;
    for (const engine::Object* o : runtime.objects()) {
        if (!o->hasShape() || !o->shapeEnabled()) {
            continue;
        }
        const engine::Object::World w = o->world();
        engine::ContactPhase::Proxy p;
        p.center = {w.position.x, w.position.y};
        if (o->shape().kind == engine::TriggerShape::Kind::Circle) {
            p.circle = true;
            p.radius = o->shape().radius * std::max(std::fabs(w.scale.x), std::fabs(w.scale.y));
        } else {
            p.half = {std::fabs(o->shape().size.x * w.scale.x) * 0.5f, std::fabs(o->shape().size.y * w.scale.y) * 0.5f};
        }
        shapes.emplace_back(o, p);
    }
    std::set<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            const auto& [a, pa] = shapes[i];
            const auto& [b, pb] = shapes[j];
            if (engine::ContactPhase::overlap(pa, pa.center, pb, pb.center)) {
                pairs.insert(std::minmax(a->name(), b->name()));
            }
        }
    }
    return pairs;
}

// How many contacts each object should be told of: one for each pair in
// `now` that was not in `before`.
std::map<std::string, int> entered(const std::set<std::pair<std::string, std::string>>& before,
                                   const std::set<std::pair<std::string, std::string>>& now)
{
    std::map<std::string, int> expected;
    for (const auto& pair : now) {
        if (before.count(pair) == 0) {
            ++expected[pair.first];
            ++expected[pair.second];
        }
    }
    return expected;
}

} // namespace

// The contact phase tests only the shapes that changed. After each change,
// the contacts reported must be the pairs that a test of every pair from
// scratch finds beginning: moved through a parent, resized, switched off and
// on, spawned in a hook, removed. Every move's path crosses nothing but
// where it ends, so a sweep along it finds what the end place does.
TEST(Contacts, OnlyWhatChangedIsTestedAndNothingIsMissed)
{
    Game g({{"One", R"({"objects": [
        {"name": "Wall", "position": [2, 0], "shape": {"box": [0.5, 2]}, "behaviours": {"Recorder": {}}},
        {"name": "Carrier", "position": [0, 5], "children": [
            {"name": "Rider", "shape": {"circle": 0.2}, "behaviours": {"Recorder": {}}}]},
        {"name": "Post", "position": [-2, 0], "shape": {"box": [0.5, 0.5]}, "behaviours": {"Recorder": {}}},
        {"name": "Blinker", "position": [-2, 0.2], "shape": {"circle": 0.3}, "behaviours": {"Recorder": {}}},
        {"name": "Far", "position": [0, 50], "shape": {"box": [1, 1]}, "behaviours": {"Recorder": {}}},
        {"name": "Maker", "position": [0, 80]}
    ]})"}});
    g.registry->add<ShapeMaker>("ShapeMaker");
    struct Step {
        const char* what;
        std::function<void(Game&)> change;
        const char* switchedBack = ""; // a shape switched off and on since the last tick
        // Met along a swept path only: reported, though apart at its end.
        std::vector<std::pair<std::string, std::string>> passed = {};
    };
    const Step steps[] = {
        {"a parent carries its child's shape beside the wall",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({2, 1.5f, 0});
         }},
        {"and onto it",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({2, 0.8f, 0});
         }},
        {"nothing moves", [](Game&) {}},
        {"a shape switched off", [](Game& game) { game.obj("Blinker").setShapeEnabled(false); }},
        {"and on again", [](Game& game) { game.obj("Blinker").setShapeEnabled(true); }, "Blinker"},
        {"off and on between two ticks",
         [](Game& game) {
             game.obj("Blinker").setShapeEnabled(false);
             game.obj("Blinker").setShapeEnabled(true);
         },
         "Blinker"},
        {"the wall's own box shrinks away from the rider",
         [](Game& game) {
             game.obj("Wall").shape().size = {0.5f, 1.0f};
         }},
        {"and grows back",
         [](Game& game) {
             game.obj("Wall").shape().size = {0.5f, 2.0f};
         }},
        {"the parent scales its child off the wall",
         [](Game& game) {
             game.obj("Carrier").setLocalScale({0.1f, 0.1f});
         }},
        {"and back",
         [](Game& game) {
             game.obj("Carrier").setLocalScale({1, 1});
         }},
        {"a hook spawns a shape on another",
         [](Game& game) {
             game.obj("Maker").setLocalPosition({0, 50.2f, 0});
             game.obj("Maker").addBehaviour(std::make_unique<ShapeMaker>());
         }},
        {"the spawned shape is met", [](Game&) {}},
        {"the wall is removed under the rider", [](Game& game) { game.obj("Wall").remove(); }},
        {"the rider leaves and comes back to where the wall stood",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({2, 1.5f, 0});
         }},
        {"back",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({2, 0.8f, 0});
         }},
        {"the rider is carried below the far box",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({0, 48, 0});
         }},
        {"and through it and the spawned shape in one tick",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({0, 52, 0});
         },
         "",
         {{"Far", "Rider"}, {"Made", "Rider"}}},
        {"it stays beyond them", [](Game&) {}},
        {"and comes back onto both",
         [](Game& game) {
             game.obj("Carrier").setLocalPosition({0, 50, 0});
         }},
    };
    auto contacts = [] {
        std::map<std::string, int> reported;
        for (const std::string& entry : hookLog()) {
            if (entry.find(".contact:") != std::string::npos) {
                ++reported[entry.substr(0, entry.find('.'))];
            }
        }
        hookLog().clear();
        return reported;
    };
    g.tick(); // the load, then its first contacts
    std::set<std::pair<std::string, std::string>> before = overlapping(*g.runtime);
    EXPECT_EQ(before, (std::set<std::pair<std::string, std::string>>{{"Blinker", "Post"}}));
    EXPECT_EQ(contacts(), (std::map<std::string, int>{{"Blinker", 1}, {"Post", 1}}));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(g);
        const std::set<std::pair<std::string, std::string>> now = overlapping(*g.runtime);
        std::map<std::string, int> expected;
        for (const auto& pair : step.passed) {
            ++expected[pair.first];
            ++expected[pair.second];
        }
        for (const auto& pair : now) {
            if (before.count(pair) == 0 || pair.first == step.switchedBack || pair.second == step.switchedBack) {
                ++expected[pair.first];
                ++expected[pair.second];
            }
        }
        g.tick();
        EXPECT_EQ(contacts(), expected);
        before = now;
    }
    EXPECT_EQ(g.runtime->find("Wall"), nullptr);
}

// A shape placed somewhere not finite (a NaN or an infinite place) touches
// nothing, and the other shapes' contacts go on as before around it.
TEST(Contacts, AShapeAtNoFinitePlaceTouchesNothingAndHidesNothing)
{
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        Game g({{"One", ballAndWall(0.0f, 1.0f, nullptr, 2.0f)}});
        g.tick();
        EXPECT_EQ(count("Ball.contact:block"), 1);
        engine::Object& lost = g.runtime->spawn("Lost");
        lost.shape().kind = engine::TriggerShape::Kind::Box;
        lost.addBehaviour(std::make_unique<fixture::Recorder>());
        lost.setLocalPosition({bad, bad, 0});
        g.tick();
        g.obj("Ball").setLocalPosition({-5, 0, 0});
        g.tick(2); // swept away, then apart
        g.obj("Ball").setLocalPosition({2, 0, 0});
        g.tick(2);
        EXPECT_EQ(count("Ball.contact:block"), 2);
        EXPECT_EQ(count("Lost.contact:bell"), 0);
        EXPECT_EQ(count("Lost.contact:block"), 0);
    }
}

// Past a share of the scene queued, the contact phase and the visibility
// pass take the whole scene instead, and go on doing so (queueing nothing)
// until a recount every few ticks. Ticks where every box moves and ticks
// where only a probe and one box do come in runs of many lengths, so that
// every switch between the two falls on every kind of tick; after each
// tick the contacts reported and the last visibility event of each sprite
// must be what a judgement of the whole scene from scratch finds.
TEST(Contacts, TicksWhereEverythingMovesAndTicksWhereLittleDoesMeetTheSameContactsAndViews)
{
    std::string scene = R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}},)";
    for (int i = 0; i < 16; ++i) {
        scene += R"({"name": "B)" + std::to_string(i) + R"(", "position": [0, )" + std::to_string(2 * i) +
                 R"(], "shape": {"box": [0.5, 0.5]}, "sprite": {"size": [0.5, 0.5]}, "behaviours": {"Recorder": {}}},)";
    }
    scene += R"({"name": "Ghost", "position": [0.3, 6], "sprite": {"size": [0.5, 0.5]}, "behaviours": {"Recorder": {}}},
        {"name": "Probe", "position": [-5, 0], "shape": {"circle": 0.2}, "behaviours": {"Recorder": {}}}]})";
    Game g({{"One", scene}});
    std::map<std::string, bool> seen;
    // The contacts reported since the last call; the visibility events noted in `seen`.
    auto reported = [&seen] {
        std::map<std::string, int> contacts;
        for (const std::string& entry : hookLog()) {
            const auto dot = entry.find('.');
            const std::string hook = entry.substr(dot + 1);
            if (hook.rfind("contact:", 0) == 0) {
                ++contacts[entry.substr(0, dot)];
            } else if (hook == "visible" || hook == "invisible") {
                seen[entry.substr(0, dot)] = hook == "visible";
            }
        }
        hookLog().clear();
        return contacts;
    };
    g.tick(); // the load
    reported();
    std::set<std::pair<std::string, std::string>> before = overlapping(*g.runtime);
    // D: every box moves a little; S: only the probe and one box move.
    const std::string runs =
        "DDDDDDDDDDDDDDDDDDDDSSSSDDDSSSSSSSSSSSSSSSSSSSDSDSDDSSDDDDDDDDDDDDDDDDDDDDDDDSSSSSSSSSSSS";
    int ghostMet = 0;
    for (std::size_t t = 0; t < runs.size(); ++t) {
        SCOPED_TRACE("tick " + std::to_string(t) + " (" + runs[t] + ")");
        const int k = static_cast<int>(t % 16);
        if (runs[t] == 'D') {
            for (int i = 0; i < 16; ++i) {
                engine::Object& b = g.obj("B" + std::to_string(i));
                const engine::Vec3 p = b.localPosition();
                b.setLocalPosition({p.x + (t % 2 == 0 ? 0.01f : -0.01f), p.y, 0});
            }
        }
        // One box jumps out of the view or back, along x on a row the probe
        // is on neither before nor after; the probe lands on a box every
        // other tick and leaves it the next (and goes back to the bottom off
        // the column). No path crosses another shape.
        const int j = (k / 2 + 9) % 16;
        engine::Object& jumper = g.obj("B" + std::to_string(j));
        jumper.setLocalPosition({jumper.localPosition().x > 10 ? 0.0f : 20.0f, 2.0f * static_cast<float>(j), 0});
        g.obj("Probe").setLocalPosition({t % 2 == 0 && k != 0 ? 0.0f : -5.0f, 2.0f * static_cast<float>(k), 0});
        if (t == 30) {
            // A shape given where moves may be queueing nothing: it still meets the probe.
            g.obj("Ghost").shape().kind = engine::TriggerShape::Kind::Circle;
            g.obj("Ghost").shape().radius = 0.3f;
        }
        const std::set<std::pair<std::string, std::string>> now = overlapping(*g.runtime);
        const std::map<std::string, int> expected = entered(before, now);
        g.tick();
        const std::map<std::string, int> contacts = reported();
        EXPECT_EQ(contacts, expected);
        ghostMet += contacts.count("Ghost") != 0 ? 1 : 0;
        before = now;
        const engine::View v = g.runtime->view();
        for (const engine::Object* o : g.runtime->objects()) {
            if (o->hasDrawable()) {
                const engine::Vec3 p = o->position();
                const bool inView = std::fabs(p.x - v.center.x) <= 0.25f + v.halfWidth() &&
                                    std::fabs(p.y - v.center.y) <= 0.25f + v.halfHeight;
                EXPECT_EQ(seen[o->name()], inView) << o->name();
            }
        }
    }
    EXPECT_GT(ghostMet, 0);
}

// While every shape moves, the contact phase takes the whole scene's shapes
// from a list it keeps across ticks. A shape that comes into the scene then
// (a spawned object given one) must meet what it lands on, and one that
// leaves must be forgotten, on every kind of tick between two recounts.
TEST(Contacts, ShapesThatComeOrGoWhileEveryShapeMovesAreMetOrForgotten)
{
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < 12; ++i) {
        scene += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) + R"(", "position": [0, )" +
                 std::to_string(2 * i) + R"(], "shape": {"box": [0.5, 0.5]}, "behaviours": {"Recorder": {}}})";
    }
    scene += "]}";
    Game g({{"One", scene}});
    auto contacts = [] {
        std::map<std::string, int> reported;
        for (const std::string& entry : hookLog()) {
            const auto dot = entry.find('.');
            if (entry.compare(dot + 1, 8, "contact:") == 0) {
                ++reported[entry.substr(0, dot)];
            }
        }
        hookLog().clear();
        return reported;
    };
    g.tick(); // the load
    contacts();
    std::set<std::pair<std::string, std::string>> before = overlapping(*g.runtime);
    for (int t = 0; t < 40; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        for (const engine::Object* o : g.runtime->objects()) {
            engine::Object& b = g.obj(o->name());
            const engine::Vec3 p = b.localPosition();
            b.setLocalPosition({p.x + (t % 2 == 0 ? 0.01f : -0.01f), p.y, 0});
        }
        if (t % 7 == 3) {
            // A circle lands on a box that is still there.
            const int on = (t / 7) % 2 == 0 ? 1 : 10;
            engine::Object& s = g.runtime->spawn("S" + std::to_string(t));
            s.addBehaviour(std::make_unique<fixture::Recorder>());
            s.setLocalPosition(g.obj("B" + std::to_string(on)).localPosition());
            s.shape().kind = engine::TriggerShape::Kind::Circle;
            s.shape().radius = 0.3f;
        }
        if (t % 9 == 5) {
            // A box goes at the end of this tick, with a shape that came before.
            const std::string gone = "B" + std::to_string(2 + t / 9);
            g.obj(gone).remove();
        }
        const std::set<std::pair<std::string, std::string>> now = overlapping(*g.runtime);
        const std::map<std::string, int> expected = entered(before, now);
        g.tick();
        EXPECT_EQ(contacts(), expected);
        before = overlapping(*g.runtime);
    }
}
