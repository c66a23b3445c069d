#include "tools/human/HumanPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "level/Bort.h"
#include "level/bell.h"
#include "tools/bot/LevelRun.h"
#include "tools/bot/Planner.h"

namespace human {

namespace {

constexpr float kStrokeMs = 250.0f;    // median time of a 3-unit stroke
constexpr float kStrokeSpread = 0.25f; // its lognormal spread: 150 to 400 ms in most strokes
constexpr float kStrokeMinMs = 150.0f;
constexpr float kStrokeMaxMs = 400.0f;
constexpr float kStalledSeconds = 60.0f;
constexpr int kLookAgain = 20; // ticks of stillness when the planner finds no move
constexpr int kMaxStuck = 8;
constexpr float kViewFollows = 0.28f; // world units per tick the view keeps up with
constexpr float kPlanRate = 0.2f;     // world units per tick: 3 units in 250 ms at 60 Hz
constexpr int kSettle = 8;            // ticks still after a stroke before the next look
constexpr int kMaxCircles = 2;        // times the moves go round in circles with no star between
// A player keeps the finger well below the strip that pauses the game: the
// strip is tested against the view after its scroll, so a finger near it
// pauses when the view moves down fast.
constexpr float kClearOfPause = 0.5f;

float fingerHigh()
{
    return bot::LevelRun::fingerHigh() - kClearOfPause;
}

// splitmix64: a small generator whose stream depends on the seed alone, the
// same with every standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
    double normal() // Box-Muller, one of the pair
    {
        const double u = uniform();
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::uint64_t s_;
};

// The minimum-jerk profile: the share of a stroke's distance covered at time share t.
float minimumJerk(float t)
{
    return t * t * t * (10.0f + t * (-15.0f + 6.0f * t));
}

// The finger between one look and the next: a wait, perhaps a lift and a
// fresh press at the far end of the strip, then one stroke.
class Move {
public:
    // `late`: ticks the player starts after the plan's own start.
    Move(const bot::Plan& p, int late) : plan_(p), late_(late) {}

    // The finger for the next tick; nullopt when the move is over.
    std::optional<bot::Finger> next(const bot::LevelModel& m, Rng& rng, const Skill& skill, float dt)
    {
        if (!timed_) {
            timed_ = true;
            time(m, rng, skill, dt);
        }
        if (waited_ < wait_) {
            const std::size_t k = static_cast<std::size_t>(waited_++);
            // The plan's own wait (it may put the finger down afresh), then stillness.
            if (k < static_cast<std::size_t>(plan_.wait) && k < plan_.frames.size()) {
                bot::Finger f = plan_.frames[k];
                f.screenY = std::min(f.screenY, fingerHigh());
                return f;
            }
            return bot::Finger{m.fingerDown(), m.fingerY()};
        }
        if (plan_.frames.empty()) {
            return std::nullopt; // only a look again
        }
        if (!stroked_) {
            const float low = bot::LevelRun::fingerLow();
            const float high = fingerHigh();
            const float goal = plan_.first;
            const float command = m.anchor() - m.fingerY();
            const float s = m.anchor() - goal;
            if (!m.fingerDown() || s < low || s > high) {
                // No room for this drag from where the finger is: lift it and
                // put it down at the far end of the strip.
                if (m.fingerDown()) {
                    return bot::Finger{false, m.fingerY()};
                }
                if (!pressed_) {
                    pressed_ = true;
                    return bot::Finger{true, goal > m.target() ? high : low};
                }
            }
            stroked_ = true;
            from_ = m.fingerDown() ? command : m.camY();
            distance_ = (goal - from_) * aim_;
        }
        if (next_ < ticks_) {
            // The finger follows the view: where the drag commands the view
            // to go moves along the stroke's profile, and the finger is put
            // where that needs it (the view lets go of a drag that runs far
            // ahead of it, and a player keeps dragging until it follows).
            ++next_;
            const float command =
                from_ + distance_ * minimumJerk(static_cast<float>(next_) / static_cast<float>(ticks_));
            return bot::Finger{true, std::clamp(m.anchor() - command, bot::LevelRun::fingerLow(), fingerHigh())};
        }
        // Still for a moment while the view closes the last gap, as the bot
        // is after each drag; then look again.
        if (settled_++ < kSettle) {
            return bot::Finger{m.fingerDown(), m.fingerY()};
        }
        return std::nullopt;
    }

private:
    // Draws the stroke's aim and time, and when it starts: the player means
    // to be halfway through the stroke when the planned drag would be
    // halfway, late by `late_`.
    void time(const bot::LevelModel& m, Rng& rng, const Skill& skill, float dt)
    {
        if (plan_.frames.empty()) {
            wait_ = late_;
            return;
        }
        aim_ = 1.0f + skill.distanceSd * static_cast<float>(rng.normal());
        const float planned = std::fabs(plan_.first - m.target());
        float ms = kStrokeMs * std::exp(kStrokeSpread * static_cast<float>(rng.normal()));
        ms = std::clamp(ms, kStrokeMinMs, kStrokeMaxMs) * std::sqrt(std::fabs(planned * aim_) / 3.0f);
        // A player watching the ball drags no faster than the view follows:
        // the view lets go of a drag that runs far ahead of it.
        const float fastest = 1.875f * std::fabs(planned * aim_) / kViewFollows; // the profile's peak speed
        ticks_ = std::max({2, static_cast<int>(std::lround(ms / 1000.0f / dt)), static_cast<int>(std::ceil(fastest))});
        const int drag = plan_.rate > 0.0f ? static_cast<int>(std::lround(planned / plan_.rate)) : 0;
        wait_ = std::max(0, plan_.wait + (drag - ticks_) / 2 + late_);
    }

    bot::Plan plan_;
    int late_ = 0;
    bool timed_ = false;
    int wait_ = 0;
    float aim_ = 1.0f;
    int ticks_ = 2;
    int waited_ = 0;
    bool pressed_ = false;
    bool stroked_ = false;
    float from_ = 0.0f;     // where the drag commands the view at the stroke's start
    float distance_ = 0.0f; // and how far the stroke takes it
    int next_ = 0;          // ticks of stroke done
    int settled_ = 0;
};

} // namespace

Attempt playAttempt(const HumanOptions& options, int level, const Skill& skill, std::uint64_t seed)
{
    Attempt result;
    bot::LevelRun run(options.scenesDir, options.dt, options.screen);
    std::string note;
    if (!run.load(level, note) || !run.observe()) {
        return result;
    }
    // Planned at the speed of a finger's stroke, so that the plans do not
    // count on a slow sweep through a star's row.
    bot::Planner planner(bot::LevelRun::fingerLow(), fingerHigh(), {kPlanRate});
    bot::Circling circling;
    Rng rng(seed);
    const bot::LevelModel& live = run.live();
    const float dt = options.dt;
    const int stalled = static_cast<int>(kStalledSeconds / dt);
    std::optional<Move> move;
    int playTicks = 0;
    int lastGain = 0;
    int gains = 0;
    int stuck = 0;
    int circles = 0;
    for (;;) {
        if (bell::Level_close) {
            result.end = bell::Level_new ? End::Won : End::Edge;
            break;
        }
        if (bot::Planner::starLeftBehind(live)) {
            result.end = End::StarLeft;
            break;
        }
        if (live.stars() + live.pickups() != gains) {
            gains = live.stars() + live.pickups();
            lastGain = playTicks;
            circles = 0;
        }
        if (playTicks - lastGain > stalled) {
            result.end = End::Stalled;
            break;
        }
        bot::Finger f = run.still();
        if (!Bort::bort_lock && run.started()) {
            std::optional<bot::Finger> step = move ? move->next(live, rng, skill, dt) : std::nullopt;
            if (!step) {
                // Look again: the next move, from where the ball is now.
                move.reset();
                const std::optional<bot::Plan> p = planner.plan(live);
                if (!p || p->frames.empty()) {
                    if (++stuck > kMaxStuck) {
                        result.end = End::Stalled;
                        break;
                    }
                    bot::Plan rest;
                    move.emplace(rest, kLookAgain);
                } else {
                    stuck = 0;
                    if (circling.note(p->height, live.stars())) {
                        // Round in circles once more since the last star: a
                        // player would go on so until giving up.
                        if (++circles >= kMaxCircles) {
                            result.end = End::Stalled;
                            break;
                        }
                        planner.skipNextStar(live);
                    }
                    // Late by the reaction delay less the part the player saw coming.
                    const double delay =
                        skill.reactionMs * std::exp(skill.reactionSd / skill.reactionMs * rng.normal());
                    const double late = delay - skill.foreseen * skill.reactionMs;
                    const int lateTicks = static_cast<int>(std::lround(late / 1000.0 / dt));
                    move.emplace(*p, lateTicks);
                    if (options.verbose) {
                        std::fprintf(stderr, "t=%.2f y=%.2f x=%.2f dir %d stars %d floor %.2f: %s, late %d ticks\n",
                                     static_cast<double>(playTicks) * dt, static_cast<double>(live.camY()),
                                     static_cast<double>(live.ballX()), live.direction(), live.stars(),
                                     static_cast<double>(live.floor()), p->what.c_str(), lateTicks);
                    }
                }
                step = move->next(live, rng, skill, dt);
            }
            if (step) {
                f = *step;
            }
        }
        (void)run.tick(f);
        if (run.started()) {
            ++playTicks;
        }
    }
    result.seconds = static_cast<float>(playTicks) * dt;
    return result;
}

} // namespace human
