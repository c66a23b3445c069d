/*
 * Drives the engine runtime tick by tick over small JSON scenes and checks what it reports: hook
 * order, scene loads, frame time, visibility events, draw order, sound and input. A Game bundles
 * the scenes with a registry, a platform whose frame time and input the test sets, and the runtime
 * itself. The first scene is built inside the first tick, so a test registers its own behaviour
 * classes after making the Game and before that tick. Recorder behaviours append "object.hook"
 * entries to the shared hookLog, which take() empties between checks. The longer visibility and
 * draw tests apply one change after another to the same Game and work out the expected answer
 * afresh after each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "Fixture.h"

using fixture::Game;
using fixture::hookLog;

namespace {

// Neither recorder has any settings, so the log shows the plain hook sequence, with A ahead of B
// in each phase because A is listed first.
const char* kTwoRecorders = R"({"objects": [
    {"name": "A", "behaviours": {"Recorder": {}}},
    {"name": "B", "behaviours": {"Recorder": {}}}
]})";

// Hands over the entries logged so far and empties the log, so the next check sees only what
// happened since. The copy has to be made before the clear, because hookLog() refers to the one
// shared log.
std::vector<std::string> take()
{
    std::vector<std::string> out = hookLog();
    hookLog().clear();
    return out;
}

} // namespace

// Each phase goes through all objects before the next phase begins: B.create comes before A.start,
// and B.update before A.late. The loading tick is also a full frame, so its log already holds
// updates and lates, while the second tick has nothing but those.
TEST(RuntimeTick, LoadRunsEveryCreateThenEveryStartThenUpdatesThenLates)
{
    Game g({{"One", kTwoRecorders}});
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.create", "B.create", "A.start", "B.start", "A.update", "B.update",
                                                "A.late", "B.late"}));
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.update", "B.update", "A.late", "B.late"}));
    EXPECT_EQ(g.runtime->sceneName(), "One");
    EXPECT_EQ(g.runtime->sceneIndex(), 0);
}

// Switching updating off silences only update and late. Focus loss and pause are raised before the
// scene exists, yet A hears of them after its start. Both boxes stand at the default place and so
// overlap, which gives A its contact entry; B has no behaviour and logs nothing. Once updating is
// back on, the second tick has no further contact entry because the overlap never ended.
TEST(RuntimeTick, SwitchedOffBehaviourStillGetsOtherHooks)
{
    Game g({{"One", R"({"objects": [
        {"name": "A", "behaviours": {"Recorder": {"stopOnStart": true}}, "shape": {"box": [1, 1]}},
        {"name": "B", "shape": {"box": [1, 1]}, "tag": "thing"}
    ]})"}});
    g.platform.loseFocus();
    g.platform.pauseApp();
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.create", "A.start", "A.focus", "A.paused", "A.contact:thing"}));
    g.obj("A").find<fixture::Recorder>()->setUpdating(true);
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.update", "A.late"}));
}

// A delay of 0 still lets the tick run out: A gets its own late hook, B gets both of its hooks,
// and only then does A.destroy appear. By the time tick() returns, find no longer knows A, and the
// next tick steps B alone.
TEST(RuntimeTick, RemovalAtOnceHappensAfterTheLateHooks)
{
    Game g({{"One", R"({"objects": [
        {"name": "A", "behaviours": {"Recorder": {"removeAfter": 0}}},
        {"name": "B", "behaviours": {"Recorder": {}}}
    ]})"}});
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.create", "B.create", "A.start", "B.start", "A.update", "B.update",
                                                "A.late", "B.late", "A.destroy"}));
    EXPECT_EQ(g.runtime->find("A"), nullptr);
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"B.update", "B.late"}));
}

// Four ticks of 0.1 s give 0.4 s, short of the 0.5 s delay. Twenty ticks at scale 0 add nothing,
// though their unscaled time alone would be 2 s. Two more ticks at scale 1 reach 0.6 s; stopping
// after one would land right at 0.5 s, where float rounding could decide the result.
TEST(RuntimeTick, DelayedRemovalCountsScaledTime)
{
    Game g({{"One", R"({"objects": [{"name": "A", "behaviours": {"Recorder": {"removeAfter": 0.5}}}]})"}});
    g.platform.setFrameSeconds(0.1f);
    g.tick(4); // 0.4 s
    EXPECT_NE(g.runtime->find("A"), nullptr);
    g.runtime->setTimeScale(0.0f);
    g.tick(20); // paused: no scaled time passes
    EXPECT_NE(g.runtime->find("A"), nullptr);
    g.runtime->setTimeScale(1.0f);
    g.tick(2); // 0.6 s
    EXPECT_EQ(g.runtime->find("A"), nullptr);
}

// Only P asks to be removed; C goes because it hangs under P, and the unrelated Other stays. C
// must log exactly one destroy, so a child reached through its parent may not be torn down a
// second time on its own account.
TEST(RuntimeTick, RemovingAParentRemovesItsChildren)
{
    Game g({{"One", R"({"objects": [
        {"name": "P", "behaviours": {"Recorder": {"removeAfter": 0}}, "children": [
            {"name": "C", "behaviours": {"Recorder": {}}}
        ]},
        {"name": "Other"}
    ]})"}});
    g.tick();
    EXPECT_EQ(g.runtime->find("P"), nullptr);
    EXPECT_EQ(g.runtime->find("C"), nullptr);
    EXPECT_NE(g.runtime->find("Other"), nullptr);
    const auto log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.destroy"), 1);
}

// A asks for scene Two in its update, but the rest of that tick still belongs to One. The next
// tick starts with the swap: A gets its destroy and no further update, and X then goes through
// create, start, update and late within that same tick.
TEST(RuntimeScenes, ReplacementDestroysTheOldSceneBeforeBuildingTheNew)
{
    Game g({{"One", R"({"objects": [{"name": "A", "behaviours": {"Recorder": {"loadOnUpdate": "Two"}}}]})"},
            {"Two", R"({"objects": [{"name": "X", "behaviours": {"Recorder": {}}}]})"}});
    g.tick();
    take();
    EXPECT_EQ(g.runtime->sceneName(), "One"); // the load waits for the next tick
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.destroy", "X.create", "X.start", "X.update", "X.late"}));
    EXPECT_EQ(g.runtime->sceneName(), "Two");
    EXPECT_EQ(g.runtime->sceneIndex(), 1);
}

// Requests by name and by index replace one another, so only the later one, index 2, is carried
// out. Indices count from 0 in the order the scenes were given, and an unknown name yields -1.
TEST(RuntimeScenes, LastRequestOfATickWins)
{
    Game g({{"One", "{\"objects\": []}"}, {"Two", "{\"objects\": []}"}, {"Three", "{\"objects\": []}"}});
    g.tick();
    g.runtime->loadScene("Two");
    g.runtime->loadScene(2);
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Three");
    EXPECT_EQ(g.runtime->sceneIndex(), 2);
    EXPECT_EQ(g.runtime->sceneIndexOf("Two"), 1);
    EXPECT_EQ(g.runtime->sceneIndexOf("Four"), -1);
}

// Menu is deliberately second in the list here, so landing on it shows that the fallback goes by
// name and not to the first scene. A name nobody defined and an index past the two scenes take the
// same route, each leaving exactly one log line.
TEST(RuntimeScenes, MissingSceneFallsBackToMenuWithOneLine)
{
    struct Case {
        // Serves only as the label in failure messages; byIndex picks which request is made.
        const char* what;
        bool byIndex;
    };
    for (const Case c : {Case{"Nowhere", false}, Case{"index 9", true}}) {
        Game g({{"Start", "{\"objects\": []}"}, {"Menu", R"({"objects": [{"name": "M"}]})"}});
        g.tick();
        if (c.byIndex) {
            g.runtime->loadScene(9);
        } else {
            g.runtime->loadScene("Nowhere");
        }
        g.tick();
        EXPECT_EQ(g.runtime->sceneName(), "Menu") << c.what;
        // This has to be an ASSERT, because the next check reads element 0 and must not run on an
        // empty list.
        ASSERT_EQ(g.platform.logLines().size(), 1u) << c.what;
        EXPECT_NE(g.platform.logLines()[0].find("loading \"Menu\" instead"), std::string::npos);
    }
}

// The failed request is dropped and not tried again: after three ticks there is still a single log
// line, and S still stands in the running scene.
TEST(RuntimeScenes, MissingSceneWithoutMenuKeepsTheCurrentScene)
{
    Game g({{"Start", R"({"objects": [{"name": "S"}]})"}});
    g.tick();
    g.runtime->loadScene("Nowhere");
    g.tick(3);
    EXPECT_EQ(g.runtime->sceneName(), "Start");
    EXPECT_NE(g.runtime->find("S"), nullptr);
    EXPECT_EQ(g.platform.logLines().size(), 1u);
}

// Ok is listed before Wrong, so building object by object with hooks along the way would have
// logged Ok.create before reaching the unknown behaviour. Instead the whole scene is refused, S
// gets an ordinary tick with no destroy, and the stored error names the object at fault.
TEST(RuntimeScenes, BrokenSceneIsNotHalfBuilt)
{
    Game g({{"Start", R"({"objects": [{"name": "S", "behaviours": {"Recorder": {}}}]})"},
            {"Bad", R"({"objects": [{"name": "Ok", "behaviours": {"Recorder": {}}},
                                    {"name": "Wrong", "behaviours": {"Nope": {}}}]})"}});
    g.tick();
    take();
    g.runtime->loadScene("Bad");
    g.tick();
    // No hook of the broken scene ran and the old scene was left standing.
    EXPECT_EQ(take(), (std::vector<std::string>{"S.update", "S.late"}));
    EXPECT_EQ(g.runtime->sceneName(), "Start");
    EXPECT_NE(g.runtime->lastLoadError().find("Wrong"), std::string::npos);
}

// The measured time is limited to the range from 0 to kMaxFrameSeconds: 5 s comes out as the
// maximum and -1 s as 0. The scale touches only delta, so 0.05 s at scale 0 leaves unscaledDelta
// at 0.05 and delta at 0, and 0.02 s at scale 0.5 gives a delta of 0.01.
TEST(RuntimeTime, FrameTimeIsClampedAndScaled)
{
    Game g({{"One", "{\"objects\": []}"}});
    struct Case {
        float measured;
        float scale;
        float unscaled;
        float scaled;
    };
    for (const Case c :
         {Case{0.02f, 1.0f, 0.02f, 0.02f}, Case{5.0f, 1.0f, engine::kMaxFrameSeconds, engine::kMaxFrameSeconds},
          Case{0.05f, 0.0f, 0.05f, 0.0f}, Case{-1.0f, 1.0f, 0.0f, 0.0f}, Case{0.02f, 0.5f, 0.02f, 0.01f}}) {
        g.platform.setFrameSeconds(c.measured);
        g.runtime->setTimeScale(c.scale);
        g.tick();
        EXPECT_FLOAT_EQ(g.runtime->time().unscaledDelta, c.unscaled) << c.measured;
        EXPECT_FLOAT_EQ(g.runtime->time().delta, c.scaled) << c.measured;
    }
}

// An invisible event is sent only to something that was visible before, so Out stays silent at
// first. The recorders stop updating in their start, which keeps update and late entries away and
// lets the later checks compare the entire log.
TEST(RuntimeVisibility, EventsOnFirstFrameOnLeavingAndOnReturning)
{
    Game g({{"One", R"({"objects": [
        {"name": "Cam", "camera": {"halfHeight": 5}},
        {"name": "In", "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {"stopOnStart": true}}},
        {"name": "Out", "position": [0, 20], "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {"stopOnStart": true}}}
    ]})"}});
    g.tick();
    auto log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "In.visible"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Out.visible"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Out.invisible"), 0); // never seen: no event
    // The view now spans y 15 to 25, so In at y 0 drops out and Out at y 20 comes in during the
    // same pass.
    g.obj("Cam").setLocalPosition({0, 20, 0});
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"In.invisible", "Out.visible"}));
    g.tick();
    EXPECT_TRUE(take().empty());
    // Just touching the edge counts as visible: the camera shows y 15..25.
    g.obj("In").setLocalPosition({0, 14.5f, 0});
    // In is 1 unit high, so at y 14.5 its top edge lies at 15, exactly on the lower edge of the
    // view. The comparison has to include equality for the event to arrive.
    g.tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"In.visible"}));
}

// Kid's own depth is -1, but under Far at 5 it becomes 4 in the world, which puts it between Far
// and Near. Sorting by local depth would tie it with Near. Near is listed first in the scene and
// drawn last, and NoLook has nothing to draw, so it gets no item.
TEST(RuntimeDraw, DrawListIsFarToNearAndInWorldSpace)
{
    Game g({{"One", R"({"objects": [
        {"name": "Near", "position": [0, 0, -1], "sprite": {}},
        {"name": "Far", "position": [0, 0, 5], "sprite": {}, "children": [
            {"name": "Kid", "position": [1, 2, -1], "text": {"text": "hi"}}
        ]},
        {"name": "NoLook"}
    ]})"}});
    g.tick();
    const engine::DrawList& list = g.platform.lastDrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list[0].z, 5.0f);
    EXPECT_FLOAT_EQ(list[1].z, 4.0f);
    EXPECT_TRUE(list[1].drawable->isText());
    EXPECT_FLOAT_EQ(list[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(list[2].z, -1.0f);
}

// A round sprite looks the same at any turn, so its item carries none and a
// front end sees a spinning ring as unchanged; anything else keeps its turn.
TEST(RuntimeDraw, RoundSpritesAreListedUnturned)
{
    // Roundness is judged on size times scale, ignoring sign. Disc becomes 1.5 by 1.5 despite its
    // mirrored x, and Squashed turns 1 by 2 into 2 by 2, so both count as round. Oval stays 1 by 2
    // and keeps the 30 degrees it inherits from Spin, as do the star and the text.
    Game g({{"One", R"({"objects": [
        {"name": "Spin", "rotation": 30, "children": [
            {"name": "Ring", "sprite": {"shape": "ring", "size": [2, 2]}},
            {"name": "Disc", "scale": [-1.5, 1.5], "sprite": {"shape": "circle", "size": [1, 1]}},
            {"name": "Squashed", "scale": [2, 1], "sprite": {"shape": "circle", "size": [1, 2]}},
            {"name": "Oval", "sprite": {"shape": "circle", "size": [1, 2]}},
            {"name": "Star", "sprite": {"shape": "star", "size": [1, 1]}},
            {"name": "Label", "text": {"text": "o"}}
        ]}
    ]})"}});
    g.tick();
    const std::map<std::string, float> want = {{"Ring", 0.0f},  {"Disc", 0.0f},  {"Squashed", 0.0f},
                                               {"Oval", 30.0f}, {"Star", 30.0f}, {"Label", 30.0f}};
    const engine::DrawList& list = g.platform.lastDrawList();
    ASSERT_EQ(list.size(), want.size());
    for (const engine::DrawItem& item : list) {
        for (const auto& [name, turn] : want) {
            // Draw items carry no name, only a pointer to the object's drawable, so the address
            // tells which object an item belongs to.
            if (item.drawable == &g.obj(name).drawable()) {
                EXPECT_FLOAT_EQ(item.rotation, turn) << name;
            }
        }
    }
}

// The draw list reuses the last tick's order: whatever happened between two
// ticks (a reversal of 40 is past the repair's budget), it must be the
// stable sort by depth of what is in view.
TEST(RuntimeDraw, OrderIsAStableSortByDepthWhateverChanged)
{
    // Depths repeat 0, 1, 2, 3, so ten sprites share each depth and the order among equals matters
    // from the very first tick.
    std::string scene = R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}})";
    for (int i = 0; i < 40; ++i) {
        scene += R"(, {"name": "S)" + std::to_string(i) + R"(", "position": [0, 0, )" + std::to_string(i % 4) +
                 R"(], "sprite": {}})";
    }
    scene += "]}";
    Game g({{"One", scene}});
    g.tick();
    auto s = [&](int i) -> engine::Object& { return g.obj("S" + std::to_string(i)); };
    // Changes the depth alone and keeps x and y, so a sprite's place in the view is not disturbed.
    auto setZ = [&](int i, float z) {
        const engine::Vec3 p = s(i).localPosition();
        s(i).setLocalPosition({p.x, p.y, z});
    };
    // The steps share one Game and build on each other, so their order matters. After the tie the
    // list runs S0 to S39; giving S-i the depth i then demands S39 to S0, a complete reversal.
    // Later steps rely on those depths too, such as S4 returning to 4.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"nothing changes", [] {}},
        {"one moves nearer", [&] { setZ(3, -2.0f); }},
        {"two swap",
         [&] {
             setZ(0, 3.0f);
             setZ(7, 0.0f);
         }},
        {"all tie",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 setZ(i, 1.0f);
             }
         }},
        {"all reversed",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 setZ(i, static_cast<float>(i));
             }
         }},
        {"one leaves the view",
         [&] {
             s(5).setLocalPosition({0, 100, 5});
         }},
        {"it comes back nearest",
         [&] {
             s(5).setLocalPosition({0, 0, -9});
         }},
        {"a new one in the middle",
         [&] {
             // Depth 6 is already taken by S6, so the newcomer has to be placed by the tie rule as
             // well as by depth.
             engine::Object& o = g.runtime->spawn("New");
             o.drawable().kind = engine::Drawable::Kind::Sprite;
             o.setLocalPosition({0, 0, 6.0f});
         }},
        {"one goes", [&] { s(2).remove(); }},
        {"a depth of NaN", [&] { setZ(4, std::nanf("")); }},
        {"the NaN is a number again", [&] { setZ(4, 4.0f); }},
        {"zero and minus zero",
         [&] {
             // Minus zero and zero compare equal, so S6 and S8 tie with each other and with S0,
             // which has had depth 0 since the reversal. The three must stay in scene order;
             // telling the zeros apart by sign would break that.
             setZ(6, -0.0f);
             setZ(8, 0.0f);
         }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        g.tick();
        std::vector<std::pair<float, const engine::Drawable*>> want;
        for (const engine::Object* o : g.runtime->objects()) {
            // A simple height limit can stand in for the visibility test because every sprite is
            // at y 0, well inside the view, except S5 while it is parked at y 100.
            if (o->hasDrawable() && o->position().y < 50.0f) {
                want.push_back({o->position().z, &o->drawable()});
            }
        }
        // The candidates were gathered in the order of objects(), so a stable sort leaves equal
        // depths in that order, which is the tie rule the draw list must follow.
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const engine::DrawList& list = g.runtime->drawList();
        ASSERT_EQ(list.size(), want.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].drawable, want[i].second) << "item " << i;
        }
    }
}

// The clip description given to the Game reaches the platform during the first tick, before
// anything plays. The two plays happen without a tick between them and must both be passed on, not
// merged into one.
TEST(RuntimeSound, ObjectsPlayTheirClipsAtTheListenerVolume)
{
    Game g({{"One", R"({"objects": [{"name": "Bell", "sound": "ding"}]})"}},
           R"({"clips": {"ding": {"wave": "sine", "pitch": 880, "length": 0.2}}})");
    g.tick();
    ASSERT_EQ(g.platform.clips().size(), 1u);
    EXPECT_EQ(g.platform.clips()[0].name, "ding");
    g.runtime->setVolume(0.6f);
    g.obj("Bell").playSound();
    g.obj("Bell").playSound();
    EXPECT_EQ(g.platform.soundsPlayed(), (std::vector<std::string>{"ding", "ding"}));
    EXPECT_FLOAT_EQ(g.platform.listenerVolume(), 0.6f);
}

// The press is never released between the first two ticks, so held stays true while pressed falls
// back to false: pressed marks only the tick in which the press arrives. The back key has no held
// state here and is true for a single tick.
TEST(RuntimeInput, PressIsReportedForOneTickAndBackKeyForOnePress)
{
    Game g({{"One", "{\"objects\": []}"}});
    g.platform.press({10, 20});
    g.platform.pressBack();
    g.tick();
    EXPECT_TRUE(g.runtime->input().held);
    EXPECT_TRUE(g.runtime->input().pressed);
    EXPECT_TRUE(g.runtime->input().back);
    EXPECT_FLOAT_EQ(g.runtime->input().pointer.y, 20.0f);
    g.tick();
    EXPECT_TRUE(g.runtime->input().held);
    EXPECT_FALSE(g.runtime->input().pressed);
    EXPECT_FALSE(g.runtime->input().back);
    g.platform.release();
    g.tick();
    EXPECT_FALSE(g.runtime->input().held);
}

namespace {

// Spawns one child object from its onCreate, as a grid of menu cells might.
class Spawner : public engine::Behaviour {
public:
    void onCreate() override
    {
        engine::Object& o = scenes().spawn("Spawned");
        o.addBehaviour(std::make_unique<fixture::Recorder>());
        hookLog().push_back("Spawner.create");
    }
};

} // namespace

// Spawned appears while the scene's objects are still getting their create hooks, so it could be
// started by the spawn and again by the load's own start pass. It must get exactly one start, and
// that before A's first update.
TEST(RuntimeScenes, ObjectsSpawnedWhileASceneIsBuiltStartOnceBeforeAnyUpdate)
{
    Game g(
        {{"One",
          R"({"objects": [{"name": "S", "behaviours": {"Spawner": {}}}, {"name": "A", "behaviours": {"Recorder": {}}}]})"}});
    // Registering after the Game is made is early enough, since the scene naming this class is
    // built only in the tick below.
    g.registry->add<Spawner>("Spawner");
    g.tick();
    const auto log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Spawned.start"), 1);
    const auto start = std::find(log.begin(), log.end(), "Spawned.start");
    const auto firstUpdate = std::find(log.begin(), log.end(), "A.update");
    EXPECT_LT(start, firstUpdate);
}

namespace {

// Spawns a visible child under its own object in its first update, and
// removes the object named `drop` then.
class SpawnAndDrop : public engine::Behaviour {
public:
    // Filled in from the scene's JSON through the field registered under the same name.
    std::string drop;
    // Does its work once and then switches itself off. The child is parented to this object, so it
    // stands where Maker stands and travels with it. If no object bears the name in drop, nothing
    // is removed.
    void onUpdate() override
    {
        engine::Object& kid = scenes().spawn("Spawned", &object());
        kid.drawable().kind = engine::Drawable::Kind::Sprite;
        kid.addBehaviour(std::make_unique<fixture::Recorder>());
        if (engine::Object* o = scenes().find(drop)) {
            o->remove();
        }
        setUpdating(false);
    }
};

// What every drawable's visibility should be, worked out from scratch.
bool inView(const engine::Object& o, const engine::View& v)
{
    // Works from the world transform, so movement and scale inherited from parents count. Half
    // extents are taken as absolute values because a mirrored scale is negative, and touching an
    // edge counts as inside. For example, Grow at y 7 with height 1 fails against a half height of
    // 5, as 7 > 0.5 + 5; at height 6 it passes, as 7 <= 3 + 5.
    const engine::Object::World w = o.world();
    const engine::Vec2 h = o.drawable().halfExtents();
    return std::fabs(w.position.x - v.center.x) <= std::fabs(h.x * w.scale.x) + v.halfWidth() &&
           std::fabs(w.position.y - v.center.y) <= std::fabs(h.y * w.scale.y) + v.halfHeight;
}

} // namespace

// The visibility pass judges only what changed since the last one (and, when
// the view moves, what it leaves or reaches). After each change every
// drawable's last event, and the draw list, must match a judgement of the
// whole scene made from scratch.
TEST(RuntimeVisibility, OnlyWhatChangedIsJudgedAndNothingIsMissed)
{
    // Grand hangs two levels below Parent, with a plain Holder between them, so a change to Parent
    // must reach drawables through an object that draws nothing itself.
    Game g({{"One", R"({"objects": [
        {"name": "Cam", "camera": {"halfHeight": 5}},
        {"name": "Parent", "position": [0, 20], "children": [
            {"name": "Kid", "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {}}},
            {"name": "Holder", "position": [1, 0], "children": [
                {"name": "Grand", "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {}}}]}]},
        {"name": "Far", "position": [0, 40], "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {}}},
        {"name": "Grow", "position": [0, 7], "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {}}},
        {"name": "Label", "position": [0, -8], "text": {"text": "x", "size": 1}, "behaviours": {"Recorder": {}}},
        {"name": "Near", "position": [1, 1], "sprite": {"size": [1, 1]}, "behaviours": {"Recorder": {}}},
        {"name": "Maker", "position": [-1, 40], "behaviours": {"SpawnAndDrop": {"drop": "Near"}}}
    ]})"}});
    g.registry->add<SpawnAndDrop>("SpawnAndDrop").field("drop", &SpawnAndDrop::drop);
    struct Step {
        const char* what;
        std::function<void(Game&)> change;
    };
    // Each step starts from the state the previous one left. Between them they alter what decides
    // visibility by different routes: a parent's place or scale, a drawable's own size or text,
    // and the camera's place or zoom.
    const Step steps[] = {
        {"the scene's first pass", [](Game&) {}},
        {"a parent moves its child and grandchild into view",
         [](Game& game) {
             game.obj("Parent").setLocalPosition({0, 1, 0});
         }},
        {"a parent scales them out of view again",
         [](Game& game) {
             // Scale acts on offsets as well as sizes: Grand moves from x 1 to x 20, and both
             // children grow twentyfold.
             game.obj("Parent").setLocalScale({20, 20});
         }},
        {"a parent comes back in place",
         [](Game& game) {
             game.obj("Parent").setLocalScale({1, 1});
         }},
        {"a sprite grows into view",
         [](Game& game) {
             game.obj("Grow").drawable().sprite.size = {1, 6};
         }},
        {"a label's text grows into view",
         [](Game& game) { game.obj("Label").drawable().text.text = "x\nx\nx\nx\nx\nx"; }},
        {"the view moves far up",
         [](Game& game) {
             game.obj("Cam").setLocalPosition({0, 40, 0});
         }},
        {"the view zooms out", [](Game& game) { game.obj("Cam").camera()->halfHeight = 40.0f; }},
        {"the view moves back and zooms in",
         [](Game& game) {
             // Place and zoom change before the same tick, so the pass sees one jump from a view
             // of y 0 to 80 to one of y -5 to 5.
             game.obj("Cam").setLocalPosition({0, 0, 0});
             game.obj("Cam").camera()->halfHeight = 5.0f;
         }},
        {"an object spawned and another removed in a hook, in view",
         [](Game& game) {
             // Maker's behaviour already ran in the first tick, so its Spawned child hangs at (-1,
             // 40) by now. Moving Maker carries the child into view, although the child's own
             // local position is untouched.
             game.obj("Maker").setLocalPosition({-1, 0, 0});
         }},
        {"a drawable switched off", [](Game& game) { game.obj("Kid").drawable().kind = engine::Drawable::Kind::None; }},
        {"nothing changes", [](Game&) {}},
    };
    // Kept across all steps, because an event is sent only when visibility changes and a quiet
    // tick must leave the last answer standing. A name without an entry reads as false, which fits
    // a drawable that was never seen and so never got an event.
    std::map<std::string, bool> seen;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(g);
        g.tick();
        for (const std::string& entry : hookLog()) {
            const auto dot = entry.find('.');
            const std::string hook = entry.substr(dot + 1);
            if (hook == "visible" || hook == "invisible") {
                seen[entry.substr(0, dot)] = hook == "visible";
            }
        }
        hookLog().clear();
        const engine::View v = g.runtime->view();
        std::vector<std::string> drawn;
        std::vector<std::string> expected;
        for (const engine::DrawItem& item : g.runtime->drawList()) {
            for (const engine::Object* o : g.runtime->objects()) {
                // The item's drawable pointer is matched against each object to get the name back.
                if (&o->drawable() == item.drawable) {
                    drawn.push_back(o->name());
                }
            }
        }
        for (const engine::Object* o : g.runtime->objects()) {
            if (o->hasDrawable()) {
                EXPECT_EQ(seen[o->name()], inView(*o, v)) << o->name();
                if (inView(*o, v)) {
                    expected.push_back(o->name());
                }
            }
        }
        // Only membership of the draw list is compared here, so both lists are put in name order
        // first; depth order is left to the draw tests.
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected);
    }
    EXPECT_EQ(g.runtime->find("Near"), nullptr);
    EXPECT_TRUE(seen["Spawned"]);
}

namespace {

// Switches on the behaviours of the object named `wake`, in its own update.
class Waker : public engine::Behaviour {
public:
    std::string wake;
    // Switches on every behaviour of the named object, not just one kind, and then stops itself,
    // so the wake-up happens in a single tick. A name that is not found wakes nothing.
    void onUpdate() override
    {
        if (engine::Object* o = scenes().find(wake)) {
            for (const auto& b : o->behaviours()) {
                b->setUpdating(true);
            }
        }
        setUpdating(false);
    }
};

} // namespace

// The update loops step only the behaviours switched on: one switched on
// by a hook ahead of it in the loop runs in that same loop, one behind it
// from the next tick, as when every behaviour was looked at.
TEST(RuntimeTick, ABehaviourSwitchedOnMidLoopRunsWhenItsTurnComes)
{
    struct Case {
        const char* what;
        const char* scene;
        std::vector<std::string> firstUpdates; // the tick after the wake-up's
    };
    // When W comes first, R's turn is still ahead in the update loop, so R.update follows at once.
    // When W comes second, that loop has already passed R, but the late loop has yet to begin, so
    // R.late still appears in the same tick.
    const Case cases[] = {
        {"woken by one before it",
         R"({"objects": [
            {"name": "W", "behaviours": {"Waker": {"wake": "R"}}},
            {"name": "R", "behaviours": {"Recorder": {"stopOnStart": true}}}]})",
         {"R.update", "R.late"}},
        {"woken by one after it",
         R"({"objects": [
            {"name": "R", "behaviours": {"Recorder": {"stopOnStart": true}}},
            {"name": "W", "behaviours": {"Waker": {"wake": "R"}}}]})",
         {"R.late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g({{"One", c.scene}});
        g.registry->add<Waker>("Waker").field("wake", &Waker::wake);
        g.tick(); // load: R switches itself off in its start; W wakes it in its update
        std::vector<std::string> log = take();
        // Cuts away everything up to and including R.start, leaving what R logged in the rest of
        // the loading tick. R.start must be present for this range to be valid. Waker logs
        // nothing, so it leaves no trace here.
        log.erase(log.begin(), std::find(log.begin(), log.end(), "R.start") + 1);
        EXPECT_EQ(log, c.firstUpdates);
        g.tick();
        // From the second tick on, both cases behave alike: R is simply switched on.
        EXPECT_EQ(take(), (std::vector<std::string>{"R.update", "R.late"}));
    }
}

// The wasm has no RTTI: there Object::find knows a behaviour only by the key
// the registry stamped on it, so each class's key must be its own.
TEST(RuntimeScenes, BehavioursTheRegistryMadeCarryTheKeyOfTheirOwnClass)
{
    Game g({{"One", R"({"objects": [{"name": "A", "behaviours": {"Mover": {}, "Recorder": {}}}]})"}});
    g.tick();
    const engine::Object& a = g.obj("A");
    ASSERT_EQ(a.behaviours().size(), 2u);
    for (const auto& b : a.behaviours()) {
        const void* key = engine::madeAs(*b);
        // The native test build can ask dynamic_cast for the real class, which gives an
        // independent answer to hold the stamped key against, whichever order the two behaviours
        // are stored in.
        EXPECT_EQ(key, dynamic_cast<fixture::Mover*>(b.get()) != nullptr ? engine::behaviourKey<fixture::Mover>()
                                                                         : engine::behaviourKey<fixture::Recorder>());
    }
    // Without this, the loop above would also pass if both classes shared a single key.
    EXPECT_NE(engine::behaviourKey<fixture::Mover>(), engine::behaviourKey<fixture::Recorder>());
    EXPECT_NE(a.find<fixture::Recorder>(), nullptr);
    // A behaviour made directly, without the registry, carries no key.
    EXPECT_EQ(engine::madeAs(fixture::Mover{}), nullptr);
}

namespace {

// Spawns a sprite where its own object stands, the first time that comes into view.
class SpawnOnSight : public engine::Behaviour {
public:
    // Becoming visible can happen again after leaving the view, so the flag limits the spawn to
    // the first time. Eye has no parent, so copying its local position puts the new sprite exactly
    // where Eye stands, inside the view.
    void onBecameVisible() override
    {
        if (spawned_) {
            return;
        }
        spawned_ = true;
        engine::Object& seen = scenes().spawn("Seen");
        seen.setLocalPosition(object().localPosition());
        seen.drawable().kind = engine::Drawable::Kind::Sprite;
        seen.addBehaviour(std::make_unique<fixture::Recorder>());
    }

private:
    bool spawned_ = false;
};

} // namespace

// An object spawned by a visibility hook is judged in that same pass,
// whichever way the pass walks: a few queued objects, most of them, or
// every object while the whole scene moves.
TEST(RuntimeVisibility, AnObjectSpawnedByAVisibilityHookIsJudgedInTheSamePass)
{
    struct Case {
        const char* what;
        int still;  // sprites standing out of view
        int moving; // sprites moving a little each tick, out of view
    };
    // Moving Eye later changes one sprite among 41 in the first case, one of two in the second,
    // and in the third it comes on top of 40 sprites that change every tick anyway.
    const Case cases[] = {
        {"a few queued", 40, 0},
        {"most queued", 1, 0},
        {"everything moves", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string scene = R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}},)";
        // The fillers start at y 100 and the movers travel along x only, so none of them ever
        // enters the view of y -5 to 5 or adds a visible event. Indices from still upwards get the
        // Mover.
        for (int i = 0; i < c.still + c.moving; ++i) {
            scene += R"({"name": "S)" + std::to_string(i) + R"(", "position": [0, )" + std::to_string(100 + i) +
                     R"(], "sprite": {"size": [1, 1]})" +
                     (i >= c.still ? R"(, "behaviours": {"Mover": {"vx": 1}})" : "") + "},";
        }
        scene += R"({"name": "Eye", "position": [0, 40], "sprite": {"size": [1, 1]},
                     "behaviours": {"Recorder": {}, "SpawnOnSight": {}}}]})";
        Game g({{"One", scene}});
        g.registry->add<SpawnOnSight>("SpawnOnSight");
        g.tick(20); // settled, the whole-scene passes going on if everything moves
        // Throws away the entries of the settling ticks, so the counts below cover one tick only.
        take();
        g.obj("Eye").setLocalPosition({0, 0, 0});
        g.tick();
        const std::vector<std::string> log = take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Eye.visible"), 1);
        // Just one tick has passed since Eye moved, so a sprite left for the following pass would
        // count 0 here, and one judged twice with two events would count 2.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Seen.visible"), 1);
    }
}
