#include "tools/bot/LevelBot.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "engine/Registry.h"
#include "engine/Runtime.h"
#include "input/CameraController.h"
#include "level/Bort.h"
#include "level/InfPanel.h"
#include "level/PauseMenu.h"
#include "level/Star_save.h"
#include "level/Text_Level.h"
#include "level/bell.h"
#include "platform/headless/Driver.h"
#include "startup/GameClasses.h"
#include "startup/SceneNames.h"
#include "startup/start_game.h"
#include "startup/StoredKeys.h"
#include "tools/bot/LevelModel.h"
#include "tools/bot/Planner.h"

namespace bot {

namespace {

// Keeps the finger this far inside the strip where a drag counts.
constexpr float kFingerMargin = 0.1f;
constexpr int kMaxAttempts = 6;
constexpr int kMaxStuck = 8; // looks in a row that find no move
constexpr std::size_t kStuckWait = 20;
constexpr std::size_t kCircling = 8; // decisions that must get somewhere

// The finger on the platform, as a player's would be: down, moved, lifted.
class Hand {
public:
    explicit Hand(platform::Driver& d) : d_(d) {}
    void apply(const Finger& f, float camY)
    {
        if (f.held) {
            const engine::Vec2 px = d_.toPixels({0.0f, camY + f.screenY});
            if (down_) {
                d_.movePixels(px);
            } else {
                d_.pressPixels(px);
            }
        } else if (down_) {
            d_.release();
        }
        down_ = f.held;
    }
    void lift()
    {
        if (down_) {
            d_.release();
        }
        down_ = false;
    }

private:
    platform::Driver& d_;
    bool down_ = false;
};

const engine::Object* ballOf(const engine::Runtime& rt)
{
    return rt.find("Ball");
}

} // namespace

LevelResult playLevel(const BotOptions& options, int level)
{
    LevelResult result;
    result.level = level;

    engine::Registry registry;
    registerGameClasses(registry);
    platform::Driver d(registry, options.scenesDir);
    d.platform().setFrameSeconds(options.dt);
    d.platform().setScreenSize(options.screen);
    engine::Runtime& rt = d.start();
    d.tick(2); // start-up, then the main menu
    const int index = start_game::Level_first + level - 1;
    const int finish = rt.sceneIndexOf(sceneNames::finish);
    if (rt.sceneCount() <= index || (finish >= 0 && index >= finish)) {
        result.note = "the build list has no level " + std::to_string(level);
        return result;
    }
    // As a player who has just unlocked this level, with no credits: Play loads the current level.
    engine::Store& store = d.platform().store();
    store.set(keys::level, index);
    store.set(keys::levelOpen, level);
    store.set(keys::kitBay, 0);
    store.set(keys::starBay, 0);
    rt.loadScene(index);
    d.tick();
    if (rt.sceneIndex() != index) {
        result.note = "the level did not load: " + rt.lastLoadError();
        return result;
    }

    Hand hand(d);
    Planner planner(InfPanel::panel_y_out - CameraController::kDragLineBelowPanel + kFingerMargin,
                    InfPanel::panel_y_targ - PauseMenu::kStripMargin - kFingerMargin);
    const int maxTicks = static_cast<int>(options.maxSeconds / options.dt);
    int ticks = 0;
    while (result.attempts < kMaxAttempts && ticks < maxTicks) {
        ++result.attempts;
        const engine::Object* ball = ballOf(rt);
        if (ball == nullptr) {
            result.note = "no ball in the level";
            return result;
        }
        const std::uint32_t ballId = ball->id();
        LevelModel live = LevelModel::observe(rt);
        result.target = live.starTarget();
        std::vector<Finger> plan;
        std::size_t next = 0;
        int playTicks = 0;
        int stuck = 0;
        std::vector<std::pair<float, int>> recent; // height and stars at the last decisions
        bool started = false;
        while (ticks < maxTicks) {
            if (bell::Level_close) {
                break;
            }
            Finger f{live.fingerDown(), live.fingerY()};
            if (!Bort::bort_lock && started) {
                if (next >= plan.size()) {
                    plan.clear();
                    next = 0;
                    const std::optional<Plan> p = planner.plan(live);
                    if (!p || p->frames.empty()) {
                        // Nothing works from here: hold still a moment and look again.
                        if (++stuck > kMaxStuck) {
                            result.note = "no way on from height " + std::to_string(live.camY());
                            return result;
                        }
                        plan.assign(kStuckWait, Finger{live.fingerDown(), live.fingerY()});
                    } else {
                        stuck = 0;
                        // Back and forth between two rows without a star: give up
                        // the star that draws the ball there.
                        recent.push_back({p->height, live.stars()});
                        if (recent.size() > kCircling) {
                            recent.erase(recent.begin());
                            float lo = recent[0].first;
                            float hi = lo;
                            for (const auto& [y, n] : recent) {
                                lo = std::min(lo, y);
                                hi = std::max(hi, y);
                            }
                            if (hi - lo <= 1.5f && recent.back().second == recent.front().second) {
                                planner.skipNextStar(live);
                                recent.clear();
                            }
                        }
                        plan = p->frames;
                        ++result.moves;
                        if (result.tightest < 0 || p->window < result.tightest) {
                            result.tightest = p->window;
                        }
                        result.timed += p->window < kTimedSlack ? 1 : 0;
                        if (options.verbose) {
                            std::cerr << "level " << level << " t=" << static_cast<float>(playTicks) * options.dt
                                      << " y=" << live.camY() << " x=" << live.ballX() << " dir " << live.direction()
                                      << " saves " << live.savesAtHand() << " floor " << live.floor() << ": " << p->what
                                      << " (slack " << p->window << ")\n";
                        }
                    }
                }
                if (next < plan.size()) {
                    f = plan[next++];
                }
            }
            hand.apply(f, rt.find("Camera")->position().y);
            d.tick();
            ++ticks;
            d.platform().clearRecords();
            if (options.watch) {
                options.watch(rt);
            }
            started = started || Text_Level::Level_start;
            if (started) {
                ++playTicks;
            }
            live.step(f);
            const float xWas = live.ballX();
            const int dirWas = live.direction();
            if (!live.sync(rt)) {
                if (options.verbose) {
                    std::cerr << "level " << level << " tick " << ticks << ": foreseen x " << xWas << " dir " << dirWas
                              << ", the game shows x " << live.ballX() << " dir " << live.direction() << "\n";
                }
                // The game went another way than foreseen: plan again from what it shows.
                ++result.mismatches;
                plan.clear();
                next = 0;
            }
        }
        if (bell::Level_new) {
            result.won = true;
            result.seconds = static_cast<float>(playTicks) * options.dt;
            result.stars = bell::star_n_all - Star_save::star_save_sum;
            result.saves = live.savesUsed();
            return result;
        }
        if (!bell::Level_close) {
            break; // out of time
        }
        // Lost: the gates close and the same level loads again.
        hand.lift();
        if (!d.tickUntil(
                [&] {
                    const engine::Object* b = ballOf(rt);
                    return b != nullptr && b->id() != ballId;
                },
                600)) {
            result.note = "the level did not load again after a lost ball";
            return result;
        }
        ticks += 1;
    }
    result.note =
        result.attempts >= kMaxAttempts ? "lost " + std::to_string(result.attempts) + " balls" : "out of time";
    return result;
}

} // namespace bot
