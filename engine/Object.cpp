#include "engine/Object.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/Runtime.h"

namespace engine {

Object::Object(Runtime& runtime, std::uint32_t id, std::string name)
    : runtime_(runtime), id_(id), name_(std::move(name))
{
}

Object::~Object() = default;

void Object::setParent(Object* parent)
{
    if (parent_ == parent) {
        return;
    }
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    worldChanged();
}

void Object::childrenChanged()
{
    for (Object* c : children_) {
        c->markStale();
    }
}

void Object::markStale()
{
    if (worldStale_ && (!live_ || (queued_ & moveQueues()) == moveQueues())) {
        return;
    }
    worldStale_ = true;
    queue(moveQueues());
    for (Object* c : children_) {
        c->markStale();
    }
}

void Object::queueSlow(std::uint8_t what)
{
    runtime_.queued(*this, static_cast<std::uint8_t>(what & ~queued_));
    queued_ |= what;
}

void Object::shapeMayCome()
{
    if (live_) {
        runtime_.touchBatchStale_ = true;
    }
}

Vec2 Object::worldScale() const
{
    Vec2 s = localScale_;
    for (const Object* p = parent_; p != nullptr; p = p->parent_) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
    }
    return s;
}

float Object::worldRotation() const
{
    float r = localRot_;
    for (const Object* p = parent_; p != nullptr; p = p->parent_) {
        r += p->localRot_;
    }
    return r;
}

Vec3 Object::position() const
{
    if (parent_ == nullptr) {
        return localPos_;
    }
    const Vec3 base = parent_->position();
    const Vec2 ps = parent_->worldScale();
    const Vec2 off = rotate({localPos_.x * ps.x, localPos_.y * ps.y}, parent_->worldRotation());
    return {base.x + off.x, base.y + off.y, base.z + localPos_.z};
}

void Object::refreshWorld() const
{
    const World up = parent_->world();
    const Vec2 off = rotate({localPos_.x * up.scale.x, localPos_.y * up.scale.y}, up.rotation);
    world_ = {{up.position.x + off.x, up.position.y + off.y, up.position.z + localPos_.z},
              {localScale_.x * up.scale.x, localScale_.y * up.scale.y},
              localRot_ + up.rotation};
    worldStale_ = false;
}

void Object::setPosition(Vec3 world)
{
    if (parent_ == nullptr) {
        setLocalPosition(world);
        return;
    }
    const Vec3 base = parent_->position();
    const Vec2 ps = parent_->worldScale();
    const Vec2 off = rotate({world.x - base.x, world.y - base.y}, -parent_->worldRotation());
    setLocalPosition({ps.x != 0.0f ? off.x / ps.x : 0.0f, ps.y != 0.0f ? off.y / ps.y : 0.0f, world.z - base.z});
}

void Object::setShapeEnabled(bool on)
{
    if (on && !shapeOn_) {
        shapeReset_ = true;
    }
    if (on != shapeOn_ || shapeReset_) {
        queue(kQueuedToTouch);
    }
    shapeOn_ = on;
}

void Object::playSound()
{
    if (!sound_.empty()) {
        runtime_.playClip(sound_);
    }
}

Behaviour& Object::addBehaviour(std::unique_ptr<Behaviour> behaviour)
{
    behaviour->object_ = this;
    behaviours_.push_back(std::move(behaviour));
    return *behaviours_.back();
}

void Object::remove(float delay)
{
    const double due = runtime_.time().elapsed + std::max(0.0f, delay);
    if (removeAt_ < 0.0 || due < removeAt_) {
        removeAt_ = due;
        runtime_.removalQueued(due);
    }
}

Object* Object::findInTree(const std::string& name)
{
    if (name_ == name) {
        return this;
    }
    for (Object* c : children_) {
        if (Object* found = c->findInTree(name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace engine
