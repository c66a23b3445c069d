/*
 * Moves a touched block through push, return and fall with three flags. onContact sets the
 * directions and arms the push; onUpdate runs the stages in order and clears the push and return
 * flags once their distance is covered. A touch that breaks the block also sets block_init, which
 * takes effect when push and return are over. The base colour is settled in onStart, and fmerg
 * combines it with the touches left and a passing dimming.
 */
#include "level/block.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/Store.h"
#include "level/GamePole.h"
#include "level/LevelPalette.h"
#include "level/bell.h"
#include "level/block_finish.h"
#include "names/StoredKeys.h"
#include "names/Tags.h"

namespace {

// Alpha by touches left; 0 is a block that never breaks.
constexpr float alphaByTouchesLeft[4] = {0.95f, 0.4f, 0.65f, 0.8f};

} // namespace

void block::onStart()
{
    const engine::Vec3 p = object().position();
    block_z = p.z;
    // Taken here too, so a touch before the first per-frame step pushes from
    // and returns to the block's own place.
    block_x = p.x;
    block_y = p.y;
    block_sdig_1 = false;
    block_sdig_2 = false;
    block_init = false;
    block_speed_y = 0.0f;
    bell_destroy_n = 0;

    // Only blocks on screen move; the visibility events switch this on and off.
    setUpdating(false);

    const int colorMode = store().get(keys::colorOn);
    if (colorMode <= 0) {
        n_color = 0;
    } else if (!GamePole::block_multi) {
        n_color = GamePole::block_color;
    } else {
        rnd = random().range(0.0f, 1.0f);
        // A draw of 0.35 keeps the level colour; 0.8 is past kLevelShare and draws again for an
        // index from 1 to 7.
        n_color = rnd < kLevelShare ? GamePole::block_color : engine::Random::roundToInt(random().range(1.0f, 7.0f));
    }

    colorb = Rgb{};
    if (n_color >= 0 && n_color <= 7) {
        colorb =
            Rgb{levelPalette::colors[n_color][0], levelPalette::colors[n_color][1], levelPalette::colors[n_color][2]};
    }

    if (colorMode == 2) {
        cmax = block_finish::level_ymax > 0.0f ? block_finish::level_ymax : kRampMinTop;
        // A block at height 2 goes black under a finish at 20 but gets 2 / 4 = 0.5 under one at 4;
        // a block at 12 under 20 gets 0.6.
        if (block_y < kRampFloor && cmax > kRampFloor) {
            kb = 0.0f;
        } else {
            kb = std::clamp(block_y / cmax, 0.0f, 1.0f);
        }
    } else {
        kb = 1.0f;
    }

    if (bell_destroy == 0) {
        colorb = Rgb{colorb.r * 0.6f, colorb.g * 0.6f, colorb.b * 0.6f};
    } else if (bell_destroy == 3) {
        colorb = Rgb{colorb.r * 0.8f, colorb.g * 0.8f, colorb.b * 0.8f};
    }

    bell_des = bell_destroy;
    k_merg = 1.0f;
    fmerg();
}

void block::fmerg()
{
    if (bell_des >= 0 && bell_des <= 3) {
        merg = alphaByTouchesLeft[bell_des];
    }
    object().drawable().color = engine::Color{kb * colorb.r, kb * colorb.g, kb * colorb.b, merg * k_merg};
}

void block::onContact(engine::Object&, const std::string& tag)
{
    if (tag != tags::bell) {
        return;
    }
    block_sdig_1 = true;
    block_sdig_2 = false;
    x_start = block_x;

    // The ball turns in its own next step, so this is still the way it came.
    ball_x_znak = bell::bell_direct ? 1 : -1;

    if (out_and) {
        block_x_znak = ball_x_znak;
    }
    if (out_inv) {
        block_x_znak = -ball_x_znak;
    }
    if (!out_and && !out_inv) {
        block_x_znak = block_x < 0.0f ? 1 : -1; // toward the centre line
    }

    // A block that never breaks only dims, to 0.95 * 0.85, until its return ends and onUpdate
    // restores k_merg.
    if (bell_destroy == 0) {
        k_merg = 0.85f;
        fmerg();
        return;
    }
    // With bell_destroy 3 the first two touches raise the counter to 2 and the third breaks the
    // block; with 1 the first touch does.
    if (bell_destroy_n >= bell_destroy - 1) {
        block_init = true;
        object().setShapeEnabled(false);
        remove(kRemoveDelay);
        return;
    }
    ++bell_destroy_n;
    bell_des = bell_destroy - bell_destroy_n; // shows when the return ends
}

void block::onUpdate()
{
    const float dt = time().delta;
    const float pushSpeed = kPushShare * block_speed;
    const engine::Vec3 p = object().position();
    block_x = p.x;
    block_y = p.y;

    if (block_sdig_1) {
        block_x += dt * pushSpeed * static_cast<float>(ball_x_znak);
        if (std::fabs(block_x - x_start) > kPushLength) {
            block_sdig_1 = false;
            // A broken block drifting the way it was pushed falls from here.
            if (!block_init || block_x_znak != ball_x_znak) {
                block_sdig_2 = true;
            }
            x_start_2 = block_x;
        }
        object().setPosition({block_x, block_y, block_z});
    }

    if (block_sdig_2) {
        block_x -= dt * pushSpeed * static_cast<float>(ball_x_znak);
        if (std::fabs(block_x - x_start_2) > kPushLength) {
            block_sdig_2 = false;
            // Push and return each overshoot kPushLength by part of a step; snapping to x_start
            // keeps that error from adding up over many touches.
            block_x = x_start;
            k_merg = 1.0f;
            fmerg();
        }
        object().setPosition({block_x, block_y, block_z});
    }

    if (block_init && !block_sdig_1 && !block_sdig_2) {
        block_x += dt * block_speed * static_cast<float>(block_x_znak);
        block_y -= dt * block_speed_y;
        block_speed_y += dt * kFallGain;
        // block_z keeps its starting value, so the depth offset does not grow however many frames
        // the fall lasts.
        object().setPosition({block_x, block_y, block_z - kFallDepth});
        object().setLocalRotation(object().localRotation() + dt * kSpin * static_cast<float>(block_x_znak));
    }
}

void block::onBecameVisible()
{
    setUpdating(true);
}

void block::onBecameInvisible()
{
    // A push or fall in progress keeps its flags and goes on when the block shows again.
    setUpdating(false);
}
