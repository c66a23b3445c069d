// The base class of every game behaviour. The runtime calls the hooks; a
// behaviour reaches the platform only through the accessors here, so there is
// no hidden global state in the runtime.
#pragma once

#include <string>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

class Device;
class Random;
class Runtime;
class Store;
struct View;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    // Hooks, in the order a scene meets them. onCreate runs for every object
    // of a scene before any onStart, and every onStart before any onUpdate.
    virtual void onCreate() {}
    virtual void onStart() {}
    // The defaults note that the class has none of its own, so the runtime
    // stops calling them.
    virtual void onUpdate() { noUpdate_ = true; }
    virtual void onLateUpdate() { noLateUpdate_ = true; }
    virtual void onDestroy() {}
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    virtual void onContact(Object& other, const std::string& tag)
    {
        (void)other;
        (void)tag;
    }
    virtual void onFocusLost() {}
    virtual void onAppPaused() {}

    // Switches onUpdate and onLateUpdate; the other hooks always arrive.
    void setUpdating(bool on)
    {
        const bool switchedOn = on && !updating_;
        updating_ = on;
        if (switchedOn) {
            listUpdating();
        }
    }
    bool updating() const { return updating_; }

    Object& object() const { return *object_; }

protected:
    const Time& time() const;
    const InputSnapshot& input() const;
    Store& store() const;
    Device& device() const;
    Random& random() const;
    Runtime& scenes() const; // scene loads, the active scene, time scale
    View view() const;       // the main camera's view this tick
    void remove(float delay = 0.0f) { object_->remove(delay); }

private:
    // Tells the runtime, which steps only the behaviours it lists as updating.
    void listUpdating();
    friend class Object;
    friend class Registry;
    friend class Runtime;
    friend const void* madeAs(const Behaviour& b);
    Object* object_ = nullptr;
    const void* madeAs_ = nullptr; // the behaviourKey of the class the registry made it as
    bool updating_ = true;
    bool listed_ = false;     // in the runtime's list of behaviours to step
    bool lateListed_ = false; // in its list of late hooks to step
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    int index_ = -1; // in the runtime's list of every behaviour; -1 before it is listed
};

} // namespace engine
