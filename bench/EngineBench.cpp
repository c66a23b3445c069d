// Runtime benchmarks: a whole tick of a busy scene, the contact phase alone
// at two sizes to show how it scales, and the tick of real game screens.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <variant>

#include "app/GameClasses.h"
#include "engine/Behaviour.h"
#include "engine/ContactPhase.h"
#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// A behaviour with a little work each frame, like a block or a star.
class Spinner : public engine::Behaviour {
public:
    float speed = 30.0f;
    void onUpdate() override { object().setLocalRotation(object().localRotation() + speed * time().delta); }
};

// The scene: `objects` objects in a column 0.5 apart, each with a Spinner and a
// sprite; every (objects / shapes)-th one also has a box shape. A camera and
// a ball-like circle moving up through the column.
std::string column(int objects, int shapes)
{
    const int every = shapes > 0 ? objects / shapes : objects + 1;
    std::string s = R"({"objects": [{"name": "Cam", "camera": {"halfHeight": 5}},)";
    for (int i = 0; i < objects; ++i) {
        s += R"({"name": "O)" + std::to_string(i) + R"(", "position": [)" + std::to_string((i % 5) - 2) + ", " +
             std::to_string(i * 0.5) + R"(], "sprite": {"size": [0.8, 0.3]}, "behaviours": {"Spinner": {}})";
        if (every > 0 && i % every == 0) {
            s += R"(, "shape": {"box": [0.8, 0.3]})";
        }
        s += "},";
    }
    s += R"({"name": "Ball", "shape": {"circle": 0.15}}]})";
    return s;
}

struct Bench {
    engine::Registry registry;
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;

    Bench(int objects, int shapes)
    {
        registry.add<Spinner>("Spinner").field("speed", &Spinner::speed);
        platform.addFile("build.json", R"({"scenes": [{"name": "Column", "file": "column.json"}]})");
        platform.addFile("column.json", column(objects, shapes));
        runtime = std::make_unique<engine::Runtime>(platform, registry);
        runtime->tick(); // loads the scene
    }
};

void BM_Tick2000Objects(benchmark::State& state)
{
    Bench b(2000, 1000);
    engine::Object* ball = b.runtime->find("Ball");
    float y = 0.0f;
    for (auto _ : state) {
        y = y > 900.0f ? 0.0f : y + 0.07f;
        ball->setLocalPosition({0.0f, y, 0.0f});
        b.runtime->tick();
    }
    state.counters["objects"] = static_cast<double>(b.runtime->objects().size());
}
BENCHMARK(BM_Tick2000Objects)->Unit(benchmark::kMicrosecond);

void BM_ContactPhase(benchmark::State& state)
{
    const int shapes = static_cast<int>(state.range(0));
    Bench b(shapes, shapes);
    engine::ContactPhase phase;
    engine::Object* ball = b.runtime->find("Ball");
    float y = 0.0f;
    for (auto _ : state) {
        y = y > static_cast<float>(shapes) * 0.5f ? 0.0f : y + 0.07f;
        ball->setLocalPosition({0.0f, y, 0.0f});
        benchmark::DoNotOptimize(phase.step(b.runtime->objects()).size());
    }
    state.counters["shapes"] = shapes;
}
BENCHMARK(BM_ContactPhase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A real game screen, read from the scene files, ticked until it has settled
// (the opening fades and the level's title are over).
struct SettledScreen {
    engine::Registry registry;
    platform::HeadlessPlatform platform{TIVORRA_SCENES_DIR};
    std::unique_ptr<engine::Runtime> runtime;

    explicit SettledScreen(const char* scene)
    {
        registerGameClasses(registry);
        // The game's shared statics start from their process-start values, so
        // each screen measures the same whichever ran before it.
        for (const auto& [name, ref] : registry.statics()) {
            std::visit([](auto* p) { *p = {}; }, ref);
        }
        platform.setFrameSeconds(1.0f / 60.0f);
        runtime = std::make_unique<engine::Runtime>(platform, registry, scene);
        for (int i = 0; i < 600; ++i) {
            runtime->tick();
        }
    }
};

// The tick of a settled screen: a still menu costs only its tick, and a
// level left alone keeps its ball waiting.
void BM_GameTick(benchmark::State& state, const char* scene)
{
    SettledScreen screen(scene);
    engine::Runtime& runtime = *screen.runtime;
    if (runtime.sceneName() != scene) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) {
        runtime.tick();
    }
    state.counters["objects"] = static_cast<double>(runtime.objects().size());
    state.counters["drawn"] = static_cast<double>(runtime.drawList().size());
}
BENCHMARK_CAPTURE(BM_GameTick, Level_30, "Level_30")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameTick, Level_1, "Level_1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameTick, Menu_levels, "Menu_levels")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameTick, Menu_Settings, "Menu_Settings")->Unit(benchmark::kMicrosecond);

// A front end's check that the next frame would paint what the last one did,
// on the settled level select's draw list (176 items): a still screen pays it
// every frame.
void BM_SameDrawing(benchmark::State& state)
{
    SettledScreen screen("Menu_levels");
    engine::Runtime& runtime = *screen.runtime;
    const engine::Drawing kept = engine::keepDrawing(runtime.drawList());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::sameDrawing(kept, runtime.drawList()));
    }
    state.counters["items"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_SameDrawing)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
