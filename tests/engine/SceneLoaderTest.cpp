/*
 * Gives the runtime scenes, prefabs, build lists and sound files from an in-memory platform and
 * checks how they are merged, converted or refused. A refused file must cost exactly one log line,
 * leave the scene that was running in place and give a message that leads to the faulty field.
 * Files have to be added before the tick that reads them, and a scene is loaded by asking for it
 * and then ticking once more.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/SceneLoader.h"

#include <sstream>

using fixture::Game;

// Loads each faulty scene over a working one. Objects are named by their path of names, as in
// 'P/K'; where a name is missing, the path is given by position, counted from 0, as in
// 'objects[1].children[1]'.
TEST(SceneFiles, ErrorsNameTheFileTheObjectAndTheField)
{
    // The expected text is searched for inside the message, so it may be just a part of it, as in
    // the cases that stop after the field's name.
    struct Case {
        const char* scene;
        const char* expected;
    };
    // Where a fault is found decides how its field is written. A value refused by the behaviour's
    // own field check reads 'Recorder.removeAfter', while a number refused during parsing gives
    // the full path, 'behaviours.Recorder.removeAfter'.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "behaviours": {"Nope": {}}}]})",
         "Bad.json: object 'A': field 'behaviours.Nope': unknown behaviour class"},
        {R"({"objects": [{"name": "A", "behaviours": {"Recorder": {"nothing": 1}}}]})",
         "Bad.json: object 'A': field 'Recorder.nothing': unknown field"},
        {R"({"objects": [{"name": "A", "behaviours": {"Recorder": {"stopOnStart": 1}}}]})",
         "Bad.json: object 'A': field 'Recorder.stopOnStart': expected true or false, got 1"},
        {R"({"objects": [{"name": "A", "behaviours": {"Recorder": {"removeAfter": 500}}}]})",
         "Bad.json: object 'A': field 'Recorder.removeAfter': value 500 is outside -1 to 100"},
        {R"({"objects": [{"name": "P", "children": [{"name": "K", "prefab": "ghost"}]}]})",
         "Bad.json: object 'P/K': field 'prefab': no prefab \"ghost\" (looked for prefabs/ghost.json)"},
        {R"({"objects": [{"name": "A", "position": [1, "x"]}]})",
         "Bad.json: object 'A': field 'position': expected a number"},
        {R"({"objects": [{"name": "A", "colour": [1, 1, 1]}]})", "Bad.json: object 'A': field 'colour': unknown key"},
        {R"({"objects": [{"name": "A", "color": [2, 0, 0]}]})",
         "Bad.json: object 'A': field 'color': colour parts must lie in 0 to 1"},
        {R"({"objects": [{"name": "A", "sprite": {"shape": "blob"}}]})",
         "Bad.json: object 'A': field 'sprite.shape': unknown shape"},
        {R"({"objects": [{"name": "A", "shape": {"box": [1, 1], "circle": 1}}]})",
         "Bad.json: object 'A': field 'shape'"},
        {R"({"objects": [{"name": "A", "sound": "boom"}]})", "Bad.json: object 'A': field 'sound': no clip \"boom\""},
        {R"({"objects": [{"tag": "x"}]})", "Bad.json: object 'objects[0]': field 'name': every object needs a name"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, {"name": ""}]}]})",
         "Bad.json: object 'objects[1].children[1]': field 'name': every object needs a name"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, 7]}]})",
         "Bad.json: object 'objects[1].children[1]': field '': expected an object, got 7"},
        // Numbers past a double's range are refused by the JSON library
        // itself, before the loader sees the value.
        {R"({"objects":[{"name":"X","rotation":1e400}]})",
         "Bad.json: object 'X': field 'rotation': number out of range: 1e400"},
        {R"({"objects":[{"name":"P","children":[{"name":"K","sprite":{"size":[1,-1e999]}}]}]})",
         "Bad.json: object 'P/K': field 'sprite.size[1]': number out of range: -1e999"},
        {R"({"objects":[{"name":"A"},{"tag":"t","position":[1e400]}]})",
         "Bad.json: object 'objects[1]': field 'position[0]': number out of range: 1e400"},
        {R"({"objects":[{"name":"A","behaviours":{"Recorder":{"removeAfter":1e400}}}]})",
         "Bad.json: object 'A': field 'behaviours.Recorder.removeAfter': number out of range: 1e400"},
        {R"({"objects":[], "x": 1e400})", "Bad.json: field 'x': number out of range: 1e400"},
        {R"({"objects": [{"name": "A", "prefab": "huge"}]})",
         "Bad.json: object 'A': field 'prefab': prefabs/huge.json: field 'rotation': number out of range: 1e400"},
        {R"({"objects": [{"name": "A", "prefab": "deep"}]})",
         "Bad.json: object 'A': field 'prefab': prefabs/deep.json nests deeper than 64 levels"},
        {R"({"objects": [{"name": "A", "prefab": "loop"}]})", "field 'prefab': prefabs nest more than 8 deep"},
        {R"({"objects": [{"name": "A", "prefab": "../build"}]})", "field 'prefab': bad prefab name"},
        {R"({"objects": [}])", "Bad.json: not valid JSON"},
        {R"({"things": []})", "Bad.json: expected an object with an \"objects\" list"},
    };
    for (const Case& c : cases) {
        // The list has no "Menu", so a failed load has nothing to fall back to and "Start" must
        // stay. A new game for each case also starts the log count at zero.
        Game g({{"Start", R"({"objects": []})"}, {"Bad", c.scene}});
        // This prefab names itself as its base, so only the limit of 8 on nesting ends the chain.
        g.platform.addFile("prefabs/loop.json", R"({"prefab": "loop"})");
        g.platform.addFile("prefabs/huge.json", R"({"rotation": 1e400})");
        // The outer object and 100 arrays make 101 levels, well past the limit of 64.
        g.platform.addFile("prefabs/deep.json", "{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}");
        g.tick();
        g.runtime->loadScene("Bad");
        g.tick();
        EXPECT_EQ(g.runtime->sceneName(), "Start") << c.scene;
        EXPECT_NE(g.runtime->lastLoadError().find(c.expected), std::string::npos)
            << "got: " << g.runtime->lastLoadError() << "\nwanted: " << c.expected;
        ASSERT_EQ(g.platform.logLines().size(), 1u);
    }
}

// An override replaces only the keys it gives, even inside a behaviour: Fast sets vx to 10 and
// keeps vy 2, the tag and the child. After 10 ticks of 0.1 s, one second in all, Fast has gone
// from (0, 3) to (10, 5), and Plain, with the prefab's vx of 1, is at x 1.
TEST(SceneFiles, PrefabsTakeOverridesDownToBehaviourFields)
{
    Game g({{"One", R"({"objects": [
        {"prefab": "mover", "name": "Fast", "position": [0, 3], "behaviours": {"Mover": {"vx": 10}}},
        {"prefab": "mover", "name": "Plain"}
    ]})"}});
    g.platform.addFile("prefabs/mover.json", R"({"name": "M", "tag": "thing", "sprite": {"shape": "circle"},
        "behaviours": {"Mover": {"vx": 1, "vy": 2}}, "children": [{"name": "Eye", "text": {"text": "o"}}]})");
    g.platform.setFrameSeconds(0.1f);
    g.tick(10);
    EXPECT_EQ(g.obj("Fast").tag(), "thing");
    EXPECT_NEAR(g.obj("Fast").position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(g.obj("Fast").position().y, 5.0f, 1e-4f); // vy 2 kept from the prefab
    EXPECT_NEAR(g.obj("Plain").position().x, 1.0f, 1e-4f);
    // Both copies bring a child called "Eye", and the lookup by name gives the one under the first
    // object of the scene.
    EXPECT_EQ(g.obj("Eye").parent(), &g.obj("Fast"));
}

// Covers faults found before any scene is chosen, in the build list or in the sounds file it
// names. Two scenes may not share a name, since scenes are asked for by name.
TEST(SceneFiles, BrokenBuildListOrSoundsAreOneLineAndNoScene)
{
    struct Case {
        const char* build;
        const char* sounds;
        const char* expected;
    };
    for (const Case c :
         {Case{"{\"scenes\": 3}", nullptr, "build.json: expected"},
          Case{R"({"scenes": [{"name": "A", "file": "a"}, {"name": "A", "file": "b"}]})", nullptr, "used twice"},
          Case{R"({"scenes": [], "sounds": "s.json"})", R"({"clips": {"x": {"wave": "buzz"}}})",
               "s.json: clip 'x': field 'wave'"},
          Case{R"({"scenes": [], "sounds": "gone.json"})", nullptr, "gone.json: missing"},
          Case{R"({"scenes": [{"name": "A", "file": "a", "x": 1e400}]})", nullptr,
               "build.json: field 'scenes[0].x': number out of range: 1e400"},
          Case{R"({"scenes": [], "sounds": "s.json"})", R"({"clips": {"x": {"pitch": 1e400}}})",
               "s.json: field 'clips.x.pitch': number out of range: 1e400"}}) {
        fixture::hookLog().clear();
        platform::HeadlessPlatform p;
        p.addFile("build.json", c.build);
        // A null means that no sounds file is added, either because the list names none or because
        // its absence is the fault under test.
        if (c.sounds) {
            p.addFile("s.json", c.sounds);
        }
        auto reg = fixture::makeRegistry();
        // The platform and the registry are declared first and so are destroyed after the runtime
        // that was built on them.
        engine::Runtime rt(p, *reg);
        rt.tick();
        EXPECT_FALSE(rt.buildListOk());
        ASSERT_EQ(p.logLines().size(), 1u) << c.build;
        EXPECT_NE(p.logLines()[0].find(c.expected), std::string::npos) << p.logLines()[0];
    }
}

// A converter is registered for a file name ending, gets the file's name and text, and returns
// ordinary scene JSON that is then loaded as usual. An error it throws must reach lastLoadError
// unchanged.
TEST(SceneFiles, GameFormatsAreConvertedBeforeLoadingAndTheirErrorsKept)
{
    Game g({{"Start", R"({"objects": []})"}});
    // A toy format: one object name per line.
    g.registry->addSceneFormat(".names", [](const std::string& file, const std::string& text) {
        std::string out = R"({"objects": [)";
        std::istringstream in(text);
        int line = 0;
        bool first = true;
        for (std::string name; std::getline(in, name);) {
            // Counted before the check, so lines are numbered from 1: "Bad name" on the second
            // line is reported as "broken.names:2".
            ++line;
            if (name.find(' ') != std::string::npos) {
                throw engine::SceneError(file + ":" + std::to_string(line) + ": a name has no spaces");
            }
            // The comma goes in front of every name but the first, because JSON allows none after
            // the last. "Alpha" and "Beta" become {"name": "Alpha"},{"name": "Beta"}.
            out += (first ? "" : ",") + std::string(R"({"name": ")") + name + "\"}";
            first = false;
        }
        return out + "]}";
    });
    g.platform.addFile("build.json", R"({"scenes": [{"name": "Start", "file": "Start.json"},
        {"name": "Toy", "file": "toy.names"}, {"name": "Broken", "file": "broken.names"}]})");
    g.platform.addFile("toy.names", "Alpha\nBeta");
    g.platform.addFile("broken.names", "Alpha\nBad name");
    // Puts a runtime made after the new build.json and the converter in place of the one the game
    // came with. The new one is constructed before the old one is destroyed, so for a moment both
    // exist on the same platform.
    g.runtime = std::make_unique<engine::Runtime>(g.platform, *g.registry);
    g.tick();
    g.runtime->loadScene("Toy");
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Toy");
    EXPECT_NE(g.runtime->find("Beta"), nullptr);
    // The converter throws on this file, so the load fails and "Toy" stays the current scene.
    g.runtime->loadScene("Broken");
    g.tick();
    EXPECT_EQ(g.runtime->sceneName(), "Toy");
    EXPECT_EQ(g.runtime->lastLoadError(), "broken.names:2: a name has no spaces");
}
