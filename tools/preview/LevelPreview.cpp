#include "tools/preview/LevelPreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/block.h"
#include "level/block_finish.h"

namespace preview {

namespace {

constexpr float kHalfField = 2.7f; // world x shown each side of the centre line
constexpr float kBelow = 0.8f;     // world units shown below the bottom row
constexpr float kAbove = 0.8f;     // and above the finish
constexpr int kMargin = 30;        // pixels at the left for the height marks
constexpr int kMarkEvery = 5;
constexpr float kGateX = 2.5f; // where the side gates rest
constexpr float kGateWidth = 0.3f;

const engine::Color kBackground{0.961f, 0.969f, 0.984f, 1.0f};
const engine::Color kMarks{0.55f, 0.6f, 0.68f, 1.0f};
const engine::Color kGuide{0.55f, 0.6f, 0.68f, 0.18f};
const engine::Color kGate{0.553f, 0.6f, 0.682f, 0.35f};
const engine::Color kBall{0.169f, 0.176f, 0.259f, 1.0f};

bool underCamera(const engine::Object* o)
{
    for (; o != nullptr; o = o->parent()) {
        if (o->camera() != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

Canvas renderLevel(const engine::Runtime& runtime, float pxPerUnit)
{
    const float top = block_finish::level_ymax + kAbove;
    const float bottom = -kBelow;
    const int width = kMargin + static_cast<int>(std::ceil(2.0f * kHalfField * pxPerUnit));
    const int height = static_cast<int>(std::ceil((top - bottom) * pxPerUnit));
    const float left = -kHalfField - static_cast<float>(kMargin) / pxPerUnit;
    Canvas c(width, height, pxPerUnit, {left, top}, kBackground);

    // Height marks and guides.
    for (int y = 0; static_cast<float>(y) <= block_finish::level_ymax; y += kMarkEvery) {
        c.rect({0.0f, static_cast<float>(y)}, {2.0f * kHalfField, 1.5f / pxPerUnit}, 0.0f, kGuide);
        const int py = static_cast<int>(std::lround((top - static_cast<float>(y)) * pxPerUnit)) - 5;
        c.digits(4, py, std::to_string(y), 2, kMarks);
    }
    for (const float x : {-kGateX, kGateX}) {
        c.rect({x, 0.5f * (top + bottom)}, {kGateWidth, top - bottom}, 0.0f, kGate);
    }

    for (const engine::Object* o : runtime.objects()) {
        if (!o->hasDrawable() || o->drawable().isText() || underCamera(o)) {
            continue;
        }
        const engine::Object::World w = o->world();
        const engine::Vec2 at{w.position.x, w.position.y};
        const engine::Sprite& s = o->drawable().sprite;
        const engine::Color col = o->drawable().color;
        const engine::Vec2 size{s.size.x * std::fabs(w.scale.x), s.size.y * std::fabs(w.scale.y)};
        switch (s.shape) {
        case engine::SpriteShape::Rect:
            c.rect(at, size, 0.0f, col);
            break;
        case engine::SpriteShape::RoundRect:
            c.rect(at, size, s.radius, col);
            break;
        case engine::SpriteShape::Circle:
            c.circle(at, 0.5f * size.x, col);
            break;
        case engine::SpriteShape::Ring:
            c.ring(at, 0.5f * size.x, s.thickness, col);
            break;
        case engine::SpriteShape::Star:
            c.star(at, 0.5f * size.x, w.rotation, col);
            break;
        case engine::SpriteShape::Polygon:
        case engine::SpriteShape::Gradient:
            break;
        }
        // A breakable block shows how many touches break it; the digit's
        // colour tells which way it drifts when it falls.
        if (const block* b = o->find<block>(); b != nullptr && b->bell_destroy > 0) {
            const engine::Color digit = b->out_inv   ? engine::Color{0.75f, 0.1f, 0.1f, 1.0f}
                                        : b->out_and ? engine::Color{0.1f, 0.3f, 0.8f, 1.0f}
                                                     : engine::Color{0.15f, 0.15f, 0.2f, 1.0f};
            const int px = static_cast<int>(std::lround((at.x - left) * pxPerUnit)) - 3;
            const int py = static_cast<int>(std::lround((top - at.y) * pxPerUnit)) - 5;
            c.digits(px, py, std::to_string(b->bell_destroy), 2, digit);
        }
    }
    // The ball where it starts.
    c.circle({0.0f, 0.0f}, 0.15f, kBall);
    return c;
}

} // namespace preview
