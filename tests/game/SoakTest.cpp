// The soak: the whole game on the headless platform under random finger,
// Back, focus and pause input, every screen of the build list in turn, for
// TIVORRA_SOAK_TICKS ticks (by default 150 000, 40 000 when sanitized; make
// soak runs a million). A scene that lasts 60 s of game time is probed:
// Back, the pause strip, then a tap on every object that takes taps, must
// change the scene or the state, else the player is stuck. In a plain build
// resident memory must stay flat.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

#include "app/GameClasses.h"
#include "engine/Registry.h"
#include "platform/headless/Driver.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

class Soak {
public:
    Soak(unsigned seed) : random_(seed), driver_(registry(), TIVORRA_SCENES_DIR)
    {
        driver_.platform().setSeed(seed);
        driver_.start();
    }

    // What the player can see has changed: the scene, pause, the store or
    // the set of objects.
    std::size_t state()
    {
        engine::Runtime& rt = driver_.runtime();
        std::string s = rt.sceneName() + "|" + std::to_string(rt.timeScale()) + "|";
        for (const auto& [key, value] : rt.store().snapshot())
            s += key + "=" + std::to_string(value) + ";";
        for (const engine::Object* o : rt.objects())
            s += o->name() + (o->shapeEnabled() ? "+" : "-");
        return std::hash<std::string>()(s);
    }

    void randomInput()
    {
        auto& p = driver_.platform();
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float r = unit(random_);
        if (!pressed_ && r < 0.03f) {
            p.press({unit(random_) * 450.0f, unit(random_) * 800.0f});
            pressed_ = true;
        } else if (pressed_ && r < 0.30f) {
            p.pointerTo({unit(random_) * 450.0f, unit(random_) * 800.0f});
        } else if (pressed_ && r < 0.36f) {
            p.release();
            pressed_ = false;
        } else if (r > 0.9985f) {
            p.pressBack();
        } else if (r > 0.9982f) {
            p.loseFocus();
        } else if (r > 0.9979f) {
            p.pauseApp();
        }
    }

    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            driver_.tick();
            ++ticks_;
        }
    }

    // Back, then a tap on each object with a trigger shape in view, until
    // one changes the scene or the state. False: no way out.
    bool probe()
    {
        auto& p = driver_.platform();
        if (pressed_) {
            p.release();
            pressed_ = false;
            tick();
        }
        const std::size_t before = state();
        p.pressBack();
        tick(150);
        if (state() != before)
            return true;
        if (std::getenv("TIVORRA_SOAK_DEBUG"))
            std::printf("probe in %s: Back changed nothing (time scale %g, real %g)\n",
                        driver_.runtime().sceneName().c_str(), static_cast<double>(driver_.runtime().timeScale()),
                        static_cast<double>(driver_.runtime().time().unscaledDelta));
        // The strip along the top pauses a level.
        driver_.pressPixels({225.0f, 8.0f});
        tick(3);
        driver_.release();
        tick(150);
        if (state() != before)
            return true;
        std::vector<engine::Vec2> targets;
        for (const engine::Object* o : driver_.runtime().objects()) {
            const engine::Vec2 at{o->position().x, o->position().y};
            if (o->hasShape() && o->shapeEnabled() && driver_.runtime().view().touches(at, {0.01f, 0.01f}))
                targets.push_back(at);
        }
        for (const engine::Vec2& at : targets) {
            driver_.pressWorld(at);
            tick(3);
            driver_.release();
            tick(90);
            if (state() != before)
                return true;
            if (std::getenv("TIVORRA_SOAK_DEBUG"))
                std::printf("  tap at %g %g changed nothing\n", static_cast<double>(at.x), static_cast<double>(at.y));
        }
        return false;
    }

    platform::Driver& driver() { return driver_; }
    long long ticks() const { return ticks_; }

private:
    static const engine::Registry& registry()
    {
        static const engine::Registry r = [] {
            engine::Registry reg;
            registerGameClasses(reg);
            return reg;
        }();
        return r;
    }

    std::mt19937 random_;
    platform::Driver driver_;
    bool pressed_ = false;
    long long ticks_ = 0;
};

TEST(Soak, RandomInputOnEveryScreenLeavesNoWayStuckAndNoGrowth)
{
    const char* env = std::getenv("TIVORRA_SOAK_TICKS");
    // The sanitized build runs some twenty times slower: a shorter default.
    const long long total = env ? std::atoll(env) : (kSanitized ? 40000 : 150000);
    const char* seedEnv = std::getenv("TIVORRA_SOAK_SEED");
    const unsigned seed = seedEnv ? static_cast<unsigned>(std::atoll(seedEnv)) : std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Soak soak(seed);
    engine::Runtime& rt = soak.driver().runtime();
    const int scenes = rt.sceneCount();
    ASSERT_GT(scenes, 0);
    // Each screen gets its turn, however the random taps wander, and a turn
    // outlasts the 60 s that bring on a probe.
    const long long perScene = std::max(kSanitized && !env ? 1000LL : 3700LL, total / scenes);

    std::set<std::string> visited;
    std::string scene = rt.sceneName();
    double sceneSince = 0.0;
    double gameTime = 0.0;
    long startKb = 0;
    int probes = 0;
    int nextScene = 0;
    // A probe runs hundreds of ticks at once, so a turn starts once it is
    // due rather than on a multiple of perScene, which a probe may step over;
    // and a full run goes on until every screen has had its turn and been
    // seen.
    const bool everyScreen = total >= perScene * scenes;
    long long nextTurn = 0;
    long long lastTurn = 0;
    while (soak.ticks() < total || (everyScreen && (nextScene < scenes || soak.ticks() <= lastTurn + 1))) {
        if (soak.ticks() >= nextTurn) {
            // The game resets a level's pause before every load it makes;
            // a forced turn must too, or a paused level would leave the next
            // screen's timers standing.
            rt.setTimeScale(1.0f);
            rt.loadScene(nextScene++ % scenes);
            sceneSince = gameTime;
            lastTurn = soak.ticks();
            nextTurn += perScene;
        }
        soak.randomInput();
        soak.tick();
        gameTime += 1.0 / 60.0;
        if (rt.sceneName() != scene) {
            scene = rt.sceneName();
            sceneSince = gameTime;
            visited.insert(scene);
        }
        // A scene with no objects is the build list's placeholder, which
        // play never reaches; only a forced turn lands there.
        if (gameTime - sceneSince >= 60.0 && !rt.objects().empty()) {
            ++probes;
            ASSERT_TRUE(soak.probe()) << "stuck in " << scene << " after " << soak.ticks() << " ticks";
            sceneSince = gameTime;
        }
        if (soak.ticks() == std::min(total / 10, 50000LL))
            startKb = residentKb();
    }
    const long endKb = residentKb();
    std::printf("soak: %lld ticks, %zu of %d scenes, %d probes, resident %ld kB -> %ld kB\n", soak.ticks(),
                visited.size(), scenes, probes, startKb, endKb);
    if (everyScreen) {
        EXPECT_EQ(static_cast<int>(visited.size()), scenes);
    }
    if (!kSanitized && startKb > 0) {
        EXPECT_LT(endKb - startKb, 8 * 1024) << "resident memory grew";
    }
}

} // namespace
