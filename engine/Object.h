// A scene object: name, tag, transform in a parent/child tree, and at most
// one of each component (drawable, trigger shape, sound, camera) plus any
// number of behaviours. Objects belong to the Runtime that built them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawable.h"
#include "engine/Math.h"

namespace engine {

class Behaviour;
class Runtime;

// A key of each behaviour class: the address of a static of its own.
template <class T> const void* behaviourKey()
{
    static char key = 0;
    return &key;
}
// The key of the class the registry made `b` as (Registry::add); null for a
// behaviour made otherwise.
const void* madeAs(const Behaviour& b);
// `b` as a T or a class derived from one, where there is RTTI; else null.
// The web's wasm is built without it: its type names weigh on the download.
template <class T, class B> T* castBehaviour(B* b)
{
#ifdef __GXX_RTTI
    return dynamic_cast<T*>(b);
#else
    (void)b;
    return nullptr;
#endif
}

// A trigger shape: a box (size before the object's scale, turned with the
// object) or a circle (radius scaled by the larger world-scale axis).
struct TriggerShape {
    enum class Kind { None, Box, Circle };
    Kind kind = Kind::None;
    Vec2 size{1.0f, 1.0f};
    float radius = 0.5f;
    Vec2 offset; // local offset of the shape's centre
};

struct Camera {
    float halfHeight = 5.0f; // orthographic size: half the view's height
};

class Object {
public:
    Object(Runtime& runtime, std::uint32_t id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    // Transform. Local values are relative to the parent; world values are
    // derived through the chain of parents (world() keeps its answer until a
    // local value of the object or of a parent changes).
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // The first object named `name` in this one's subtree, itself included,
    // depth first; nullptr when there is none.
    Object* findInTree(const std::string& name);
    void setParent(Object* parent); // keeps the local values
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p)
    {
        if (!sameBits(p, localPos_)) {
            localPos_ = p;
            worldChanged();
        }
    }
    Vec2 localScale() const { return localScale_; }
    void setLocalScale(Vec2 s)
    {
        if (!sameBits(s, localScale_)) {
            localScale_ = s;
            worldChanged();
        }
    }
    float localRotation() const { return localRot_; } // degrees, counter-clockwise
    void setLocalRotation(float degrees)
    {
        if (!sameBits(degrees, localRot_)) {
            localRot_ = degrees;
            worldChanged();
        }
    }
    Vec3 position() const;        // world
    void setPosition(Vec3 world); // moves the object so its world position is this
    Vec2 worldScale() const;
    float worldRotation() const;
    struct World {
        Vec3 position;
        Vec2 scale;
        float rotation = 0.0f;
    };
    // All three at once; a root object (most of them) answers inline, a
    // child from its cache, as every phase of the tick asks this.
    World world() const
    {
        if (parent_ == nullptr) {
            return {localPos_, localScale_, localRot_};
        }
        if (worldStale_) {
            refreshWorld();
        }
        return world_;
    }

    // Components. A drawable or a shape reached for writing queues the object
    // for the visibility pass or the contact phase, which look only at what
    // was queued (and everything when the view moves).
    Drawable& drawable()
    {
        queue(kQueuedToSee);
        return drawable_;
    }
    const Drawable& drawable() const { return drawable_; }
    bool hasDrawable() const { return drawable_.kind != Drawable::Kind::None; }
    TriggerShape& shape()
    {
        if (!hasShape()) {
            shapeMayCome();
        }
        queue(kQueuedToTouch);
        return shape_;
    }
    const TriggerShape& shape() const { return shape_; }
    bool hasShape() const { return shape_.kind != TriggerShape::Kind::None; }
    bool shapeEnabled() const { return shapeOn_; }
    // Switching a shape off and on while it overlaps another reports a new contact.
    void setShapeEnabled(bool on);
    const std::string& sound() const { return sound_; }
    void setSound(std::string clip) { sound_ = std::move(clip); }
    void playSound(); // plays this object's clip from its start
    Camera* camera() { return camera_.get(); }
    const Camera* camera() const { return camera_.get(); }
    void setCamera(Camera cam) { camera_ = std::make_unique<Camera>(cam); }

    Behaviour& addBehaviour(std::unique_ptr<Behaviour> behaviour);
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    // The first behaviour that is a T: one the registry made as a T, known by
    // its key (all a build without RTTI finds, and all the wasm has), or one
    // that casts to a T.
    template <class T> T* find() const
    {
        for (const auto& b : behaviours_) {
            if (madeAs(*b) == behaviourKey<T>()) {
                return static_cast<T*>(b.get());
            }
            if (T* t = castBehaviour<T>(b.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // Queues this object (and its children) for removal after `delay` scaled
    // seconds; it goes at the end of the tick in which the delay runs out.
    void remove(float delay = 0.0f);
    bool removing() const { return removeAt_ >= 0.0; }

    Runtime& runtime() const { return runtime_; }

private:
    // Bit for bit, so that setting the value an object already has keeps
    // its children's cached transforms, and any other value (NaN, -0) drops them.
    // In the wasm build memcmp is an out-of-line byte loop, so there the
    // words are compared in line; every compared type is made of 4-byte fields.
    template <class T> static bool sameBits(const T& a, const T& b)
    {
#ifdef __wasm__
        static_assert(sizeof(T) % 4 == 0);
        const auto* x = reinterpret_cast<const unsigned char*>(&a);
        const auto* y = reinterpret_cast<const unsigned char*>(&b);
        std::uint32_t diff = 0;
        for (std::size_t i = 0; i < sizeof(T); i += 4) {
            std::uint32_t p = 0;
            std::uint32_t q = 0;
            std::memcpy(&p, x + i, 4);
            std::memcpy(&q, y + i, 4);
            diff |= p ^ q;
        }
        return diff == 0;
#else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
#endif
    }
    void refreshWorld() const;
    // This object's local values or parent changed: its world transform and
    // every descendant's are to be derived again, and all of them are queued.
    void worldChanged()
    {
        // A root's own flag is never read (it answers from its local values),
        // so it is set here without the early stop that markStale has.
        worldStale_ = true;
        // Marked for both (every object, while the phases take the whole
        // scene): nothing more to test.
        if (queued_ != (kQueuedToTouch | kQueuedToSee)) {
            queue(moveQueues());
        }
        if (!children_.empty()) {
            childrenChanged();
        }
    }
    void childrenChanged();
    // What a move queues it for: the contact phase only with a shape (one
    // given a shape later is queued by shape()).
    std::uint8_t moveQueues() const
    {
        return shape_.kind != TriggerShape::Kind::None ? kQueuedToTouch | kQueuedToSee : kQueuedToSee;
    }
    void markStale();
    // Queues this object for the contact phase, the visibility pass or both
    // (once each until the phase takes it), while it is in the running scene.
    static constexpr std::uint8_t kQueuedToTouch = 1;
    static constexpr std::uint8_t kQueuedToSee = 2;
    void queue(std::uint8_t what)
    {
        if ((queued_ & what) != what && live_) {
            queueSlow(what);
        }
    }
    void queueSlow(std::uint8_t what);
    // A shapeless object reached for its shape: it may join the shapes that
    // the contact phase's whole-scene passes take.
    void shapeMayCome();
    friend class Runtime;
    friend class ContactPhase;
    friend class Behaviour;

    // Laid out for the tick's phases, which walk every object: what they
    // read (transform, shape, contact state, drawable) comes first and
    // together, the rest after.
    Runtime& runtime_;
    std::uint32_t id_;
    std::uint32_t seq_ = 0; // creation order in the running scene
    Object* parent_ = nullptr;
    Vec3 localPos_;
    Vec2 localScale_{1.0f, 1.0f};
    float localRot_ = 0.0f;
    // The world transform of a child object as last derived. A stale object's
    // descendants are all stale too, so marking stops at one already stale.
    mutable World world_;
    // A stale child is always queued for the phases it takes part in (each
    // phase derives the world of what it takes, and deriving a child's
    // derives its stale parents'), so marking may stop at one already stale.
    mutable bool worldStale_ = true;
    bool live_ = false;       // in the running scene's list of objects
    std::uint8_t queued_ = 0; // kQueuedTo... bits
    bool shapeOn_ = true;
    bool shapeReset_ = false; // re-enabled since the last contact phase
    bool visible_ = false;
    bool hasLastPos_ = false;
    bool settled_ = false; // tested at one place at the last contact phase, with finite bounds
    // Next to the transform: a move reads the shape's kind to know what it
    // queues, and its children to know whether it moves them too.
    TriggerShape shape_;
    std::vector<Object*> children_;
    int proxyIndex_ = -1;         // the contact phase's proxy, while a shape is on
    std::uint32_t touchMark_ = 0; // the contact phase's step that last listed it
    int touchSlot_ = -1;          // place in the contact phase's y index
    int seeSlot_ = -1;            // place in the visibility pass's y index
    Vec2 lastPos_;                // world position at the last contact phase
    // What the contact phase last placed the shape from, and its reach along
    // y and x: a shape placed from the same world transform and shape (bit
    // for bit) is where it was, and its proxy holds the rest of that placing.
    struct Placed {
        World world;
        TriggerShape shape;
        float reachY = 0.0f;
        float reachX = 0.0f;
    };
    Placed placed_;
    // The shapes this one touched at the last contact phase.
    std::vector<Object*> touching_;
    Drawable drawable_;
    std::string name_;
    std::string tag_;
    std::string sound_;
    std::unique_ptr<Camera> camera_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    double removeAt_ = -1.0; // scaled time at which the removal is due
};

} // namespace engine
