// The scene runtime: holds the active scene's objects and runs one tick at a
// time for whichever front end drives it. Scene loads are queued and happen
// at the start of the next tick; removals at the end of the tick that is due.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ContactPhase.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/YIndex.h"

namespace engine {

class Runtime {
public:
    // Reads build.json (and its sounds file) through the platform and queues
    // the scene at index 0 (or `firstScene`, when named). A broken build list
    // is logged; the runtime then runs an empty scene.
    Runtime(Platform& platform, const Registry& registry, const std::string& firstScene = "");
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void tick();

    // Scene control. The last request of a tick wins.
    void loadScene(const std::string& name);
    void loadScene(int index);
    // Loads a scene from JSON text instead of a file (tests, tools).
    void loadSceneText(const std::string& name, const std::string& json);
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const { return sceneIndex_; }
    int sceneCount() const { return static_cast<int>(build_.scenes.size()); }
    // The build-list index of a scene name, or -1.
    int sceneIndexOf(const std::string& name) const;
    // The error of the last load that failed, or empty.
    const std::string& lastLoadError() const { return lastLoadError_; }
    bool buildListOk() const { return buildOk_; }

    float timeScale() const { return time_.scale; }
    void setTimeScale(float scale) { time_.scale = scale < 0.0f ? 0.0f : scale; }
    float volume() const { return volume_; }
    void setVolume(float volume);
    void playClip(const std::string& clip);

    const Time& time() const { return time_; }
    const InputSnapshot& input() const { return input_; }
    Store& store() { return platform_.store(); }
    Device& device() { return platform_.device(); }
    Random& random() { return random_; }
    Platform& platform() { return platform_; }
    const Registry& registry() const { return registry_; }

    // The main camera's view: the first object of the scene with a camera.
    View view() const;
    Object* mainCamera() const;
    Object* find(const std::string& name) const;
    const std::vector<Object*>& objects() const { return order_; }
    // The drawables in the main camera's view, far to near, as last presented.
    const DrawList& drawList() const { return drawList_; }

    // Adds an object to the running scene; its onCreate runs at once and its
    // onStart before the next per-frame step.
    Object& spawn(const std::string& name, Object* parent = nullptr);
    // An object's removal is due at scaled time `due` (Object::remove).
    void removalQueued(double due) { nextRemoval_ = std::min(nextRemoval_, due); }
    // An object of the scene changed in a way the contact phase or the
    // visibility pass must see (Object::queue): they look at nothing else.
    // Once a queue holds more than a share of what its phase looks at (the
    // shapes, the objects), the phase takes the whole scene instead: every
    // object is marked queued at once, so that the moves after it cost only
    // the test of the mark.
    void queued(Object& o, std::uint8_t what)
    {
        if ((what & Object::kQueuedToTouch) != 0 && !touchAll_) {
            touchQueue_.push(&o);
            if (touchQueue_.size * kWholeShare > contacts_.shapeCount()) {
                queueAll(Object::kQueuedToTouch);
            }
        }
        if ((what & Object::kQueuedToSee) != 0) {
            if (seeingNow_) {
                // Not during the pass, which judges the ones further on
                // as they come.
                if (o.seq_ > seeingSeq_) {
                    queuedWhileSeeing(o);
                } else {
                    seeQueue_.push(&o);
                }
            } else if (!seeAll_) {
                seeQueue_.push(&o);
                if (seeQueue_.size * kWholeShare > order_.size()) {
                    queueAll(Object::kQueuedToSee);
                }
            }
        }
    }
    // A behaviour was switched on (Behaviour::setUpdating).
    void behaviourSwitchedOn(Behaviour& b);

private:
    struct Request {
        std::optional<int> index;
        std::string name;
        std::optional<std::string> text;
    };

    void applyLoad();
    void advanceTime();
    void deliverAppEvents();
    void reportContacts();
    void runUpdates();
    void dropSwitchedOff();
    void carryOutRemovals();
    void updateVisibility();
    void seeOne(Object& o, const View& v, float viewHalfWidth);
    bool seeWhole(Object& o, const View& v, float viewHalfWidth);
    void seeChanged(Object& o, bool visible);
    void queuedWhileSeeing(Object& o);
    void rebuildSeeIndex();
    void buildDrawList();
    void addDrawItem(Object& o, const Object::World& w);

    bool buildScene(const Request& request);
    void destroyAll();
    std::unique_ptr<Object> makeObject(const std::string& name);
    void startPending();
    // An object joins the running scene (queued for every phase) or leaves it.
    void join(Object& o);
    void leave(Object& o);
    void listBehaviours();
    // Calls `hook` of every behaviour of `s` switched on, unless its class
    // has none of its own.
    struct Stepped;
    template <class Hook> void runListed(Stepped& s, Hook hook);

    Platform& platform_;
    const Registry& registry_;
    BuildList build_;
    bool buildOk_ = false;
    std::set<std::string> clipNames_;
    std::optional<Request> request_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::string lastLoadError_;

    std::vector<std::unique_ptr<Object>> owned_;
    std::vector<Object*> order_; // creation order
    std::vector<Object*> pendingStart_;
    std::vector<Behaviour*> behaviours_; // every behaviour, creation order
    bool behavioursDirty_ = true;
    // The behaviours stepped by one of the two loops: every one switched on
    // that has the hook of its own, in the order of behaviours_ (and some
    // switched off since, or found without the hook, dropped now and then
    // after the late hooks). A class with no late hook costs the late loop
    // nothing.
    struct Stepped {
        std::vector<Behaviour*> list;
        std::size_t at = 0;      // the place the loop has reached
        bool Behaviour::*listed; // in `list`
        bool Behaviour::*none;   // the class has no hook of its own
    };
    Stepped updating_{{}, 0, &Behaviour::listed_, &Behaviour::noUpdate_};
    Stepped lateUpdating_{{}, 0, &Behaviour::lateListed_, &Behaviour::noLateUpdate_};
    Stepped* stepping_ = nullptr; // the loop running now
    std::uint32_t nextId_ = 1;
    std::uint32_t nextSeq_ = 1;
    // Objects queued since their phase last ran (Object::queue). In a tick
    // where everything moves each object is queued once per phase, so adding
    // one is a compare and a store, and growing is out of line.
    struct Queue {
        std::vector<Object*> list; // the first `size` are queued
        std::size_t size = 0;
        void push(Object* o)
        {
            if (size == list.size()) {
                grow();
            }
            list[size++] = o;
        }
        void grow();
        void drop(const Object* o);
        bool empty() const { return size == 0; }
        void clear() { size = 0; }
    };
    Queue touchQueue_;
    Queue seeQueue_;
    // Every object of the scene is queued for the phase: it walks the
    // scene's list, and its queue is not kept.
    bool touchAll_ = false;
    bool seeAll_ = false;
    void queueAll(std::uint8_t what);
    // A whole pass keeps every object marked for the next tick's, except
    // every kRecount ticks, when the queues count again what changes.
    static constexpr long long kRecount = 16;
    bool keepWholePass() const { return time_.frame % kRecount != 0; }
    // What the contact phase takes from the whole scene: every object with a
    // shape or a proxy, in creation order. Kept across whole passes, and made
    // again once an object joined or left the scene or a shapeless one
    // reached for its shape; an object in it that lost its shape since costs
    // the phase only a look.
    std::vector<Object*> touchBatch_;
    bool touchBatchStale_ = true;
    void listShapes();
    friend class Object;

    Time time_;
    InputSnapshot input_;
    Random random_;
    float volume_ = 1.0f;
    ContactPhase contacts_;
    // No removal is due before this scaled time: the removal phase looks at
    // the objects only once it has come.
    double nextRemoval_ = std::numeric_limits<double>::infinity();
    DrawList drawList_;
    // The visibility pass: drawables by their extent along y, the visible
    // ones in creation order, the view it last judged them against, and the
    // objects it has yet to judge in this pass (a heap by creation order, so
    // that an object queued by a hook further on is judged in the same pass).
    YIndex seeIndex_{&Object::seeSlot_};
    std::vector<Object*> visible_;
    View lastView_;
    bool viewKnown_ = false;
    std::vector<Object*> seeing_;
    bool seeingNow_ = false;
    bool seeingDense_ = false;   // walking the scene's list instead of the heap
    bool seeIndexStale_ = false; // a dense pass did not keep seeIndex_
    // Past one object in this many to judge, walk the scene's list.
    static constexpr std::size_t kDenseShare = 4;
    // Past one object in this many queued, take the whole scene from then
    // on: a whole pass judges and places the still objects too, so it pays
    // only where most of the scene changes.
    static constexpr std::size_t kWholeShare = 2;
    std::uint32_t seeingSeq_ = 0;
    bool drawChanged_ = true; // something drawn may differ from the last draw list
    // The draw list's working buffers, kept across ticks: this tick's items
    // in creation order, and the sort keys in the last tick's draw order.
    struct DrawKey {
        float z;
        std::uint32_t index; // into drawItems_: creation order breaks ties
    };
    DrawList drawItems_;
    bool drawItemsUnordered_ = false; // a depth among them is NaN
    std::vector<DrawKey> drawKeys_;
};

} // namespace engine
