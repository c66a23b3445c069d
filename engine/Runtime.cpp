#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Behaviour.h"

namespace engine {

Runtime::Runtime(Platform& platform, const Registry& registry, const std::string& firstScene)
    : platform_(platform), registry_(registry), random_(platform.randomSeed())
{
    try {
        const auto text = platform_.readDataFile("build.json");
        if (!text) {
            throw SceneError("build.json: missing");
        }
        build_ = parseBuildList("build.json", *text);
        if (!build_.soundsFile.empty()) {
            const auto sounds = platform_.readDataFile(build_.soundsFile);
            if (!sounds) {
                throw SceneError(build_.soundsFile + ": missing (named by build.json)");
            }
            const std::vector<ClipDesc> clips = parseClips(build_.soundsFile, *sounds);
            for (const ClipDesc& c : clips) {
                clipNames_.insert(c.name);
            }
            platform_.audio().loadClips(clips);
        }
        buildOk_ = true;
    } catch (const SceneError& e) {
        platform_.log(std::string("scene: ") + e.what());
        lastLoadError_ = e.what();
    }
    if (buildOk_) {
        if (firstScene.empty()) {
            loadScene(0);
        } else {
            loadScene(firstScene);
        }
    }
}

Runtime::~Runtime()
{
    destroyAll();
}

// One tick. This is the one place that defines the order of a frame.
void Runtime::tick()
{
    applyLoad();        // 1. a load requested in the last tick: destroy, build, create, first frame
    advanceTime();      // 2. frame time (clamped) and the input snapshot
    deliverAppEvents(); // 3. focus lost, app paused
    reportContacts();   // 4. shape pairs that began to overlap, to both objects
    runUpdates();       // 5. per-frame hooks, then late hooks, in creation order
    carryOutRemovals(); // 6. removals that are due
    updateVisibility(); // 7. drawables against the main camera's view
    buildDrawList();    // 8. world-space draw list of what is in view, far to near
    platform_.present(drawList_);
}

void Runtime::loadScene(const std::string& name)
{
    request_ = Request{std::nullopt, name, std::nullopt};
}

void Runtime::loadScene(int index)
{
    request_ = Request{index, "", std::nullopt};
}

void Runtime::loadSceneText(const std::string& name, const std::string& json)
{
    request_ = Request{std::nullopt, name, json};
}

int Runtime::sceneIndexOf(const std::string& name) const
{
    for (int i = 0; i < sceneCount(); ++i) {
        if (build_.scenes[i].name == name) {
            return i;
        }
    }
    return -1;
}

void Runtime::setVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    platform_.audio().setVolume(volume_);
}

void Runtime::playClip(const std::string& clip)
{
    platform_.audio().play(clip);
}

Object* Runtime::mainCamera() const
{
    for (Object* o : order_) {
        if (o->camera() != nullptr) {
            return o;
        }
    }
    return nullptr;
}

View Runtime::view() const
{
    View v;
    v.screen = platform_.device().screenSize();
    if (const Object* cam = mainCamera()) {
        const Vec3 p = cam->position();
        v.center = {p.x, p.y};
        v.halfHeight = cam->camera()->halfHeight;
    }
    return v;
}

Object* Runtime::find(const std::string& name) const
{
    for (Object* o : order_) {
        if (o->name() == name) {
            return o;
        }
    }
    return nullptr;
}

std::unique_ptr<Object> Runtime::makeObject(const std::string& name)
{
    return std::make_unique<Object>(*this, nextId_++, name);
}

Object& Runtime::spawn(const std::string& name, Object* parent)
{
    owned_.push_back(makeObject(name));
    Object* o = owned_.back().get();
    o->setParent(parent);
    order_.push_back(o);
    join(*o);
    behavioursDirty_ = true;
    for (const auto& b : o->behaviours_) {
        b->onCreate();
    }
    pendingStart_.push_back(o);
    return *o;
}

void Runtime::destroyAll()
{
    for (std::size_t k = 0; k < order_.size(); ++k) {
        for (const auto& b : order_[k]->behaviours_) {
            b->onDestroy();
        }
    }
    // The indexes first: they let go of the objects' places.
    touchQueue_.clear();
    seeQueue_.clear();
    touchAll_ = false;
    seeAll_ = false;
    seeIndex_.clear();
    seeIndexStale_ = false;
    visible_.clear();
    viewKnown_ = false;
    drawChanged_ = true;
    contacts_.clear();
    touchBatch_.clear();
    touchBatchStale_ = true;
    order_.clear();
    pendingStart_.clear();
    behaviours_.clear();
    updating_.list.clear();
    lateUpdating_.list.clear();
    owned_.clear();
    behavioursDirty_ = true;
    nextRemoval_ = std::numeric_limits<double>::infinity();
    drawList_.clear();
    drawKeys_.clear();
}

bool Runtime::buildScene(const Request& request)
{
    std::string name = request.name;
    int index = -1;
    std::string file;
    std::optional<std::string> text = request.text;
    if (request.index) {
        index = *request.index;
        if (index < 0 || index >= sceneCount()) {
            lastLoadError_ = "no scene at index " + std::to_string(index) + " (the build list has " +
                             std::to_string(sceneCount()) + ")";
            return false;
        }
        name = build_.scenes[index].name;
    }
    if (const int i = sceneIndexOf(name); i >= 0) {
        index = i;
        file = build_.scenes[i].file;
    }
    if (text) {
        file = "<" + name + ">";
    } else {
        if (index < 0) {
            lastLoadError_ = "no scene named \"" + name + "\" in the build list";
            return false;
        }
        text = platform_.readDataFile(file);
        if (!text) {
            lastLoadError_ = file + ": missing (scene \"" + name + "\")";
            return false;
        }
    }

    std::vector<std::unique_ptr<Object>> built;
    try {
        if (const Registry::SceneConverter* convert = registry_.findSceneFormat(file)) {
            text = (*convert)(file, *text);
        }
        SceneLoader loader([this](const std::string& p) { return platform_.readDataFile(p); }, registry_, clipNames_);
        built = loader.build(file, *text, [this](const std::string& n) { return makeObject(n); });
    } catch (const SceneError& e) {
        lastLoadError_ = e.what();
        return false;
    }

    destroyAll();
    owned_ = std::move(built);
    for (const auto& o : owned_) {
        order_.push_back(o.get());
        join(*o);
    }
    sceneName_ = name;
    sceneIndex_ = index;
    lastLoadError_.clear();

    // Index loops over the objects built here: a hook may spawn objects, which
    // get their own onCreate at once and their onStart before the first update.
    const std::size_t count = order_.size();
    for (std::size_t k = 0; k < count; ++k) {
        for (const auto& b : order_[k]->behaviours_) {
            b->onCreate();
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        for (const auto& b : order_[k]->behaviours_) {
            b->onStart();
        }
    }
    return true;
}

// Out of line, as the other steps marked so below that run only now and then
// (a load, a removal, a list made again): the tick's own code stays what
// runs every tick, which keeps it small.
[[gnu::noinline]] void Runtime::applyLoad()
{
    if (!request_) {
        return;
    }
    const Request request = *request_;
    request_.reset();
    if (buildScene(request)) {
        return;
    }
    const std::string wanted = request.index ? "index " + std::to_string(*request.index) : "\"" + request.name + "\"";
    const std::string error = lastLoadError_;
    const bool hasMenu = sceneIndexOf("Menu") >= 0;
    if (hasMenu && request.name != "Menu") {
        platform_.log("scene: cannot load " + wanted + ": " + error + "; loading \"Menu\" instead");
        if (!buildScene(Request{std::nullopt, "Menu", std::nullopt})) {
            platform_.log("scene: cannot load \"Menu\" either: " + lastLoadError_);
        }
        return;
    }
    platform_.log("scene: cannot load " + wanted + ": " + error + "; the current scene stays");
    lastLoadError_ = error;
}

void Runtime::advanceTime()
{
    float dt = platform_.frameSeconds();
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    dt = std::min(dt, kMaxFrameSeconds);
    time_.unscaledDelta = dt;
    time_.delta = dt * time_.scale;
    time_.elapsed += time_.delta;
    time_.unscaledElapsed += dt;
    ++time_.frame;
    input_ = platform_.pollInput();
}

[[gnu::noinline]] void Runtime::deliverAppEvents()
{
    for (int i = 0; i < input_.focusLost; ++i) {
        for (std::size_t k = 0; k < order_.size(); ++k) {
            for (const auto& b : order_[k]->behaviours_) {
                b->onFocusLost();
            }
        }
    }
    for (int i = 0; i < input_.appPaused; ++i) {
        for (std::size_t k = 0; k < order_.size(); ++k) {
            for (const auto& b : order_[k]->behaviours_) {
                b->onAppPaused();
            }
        }
    }
}

void Runtime::join(Object& o)
{
    o.live_ = true;
    touchBatchStale_ = true;
    o.seq_ = nextSeq_++;
    o.queued_ = 0;
    o.queue(Object::kQueuedToTouch | Object::kQueuedToSee);
}

void Runtime::Queue::grow()
{
    list.resize(2 * list.size() + 64);
}

void Runtime::Queue::drop(const Object* o)
{
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(size);
    size = static_cast<std::size_t>(std::remove(list.begin(), end, o) - list.begin());
}

[[gnu::noinline]] void Runtime::queueAll(std::uint8_t what)
{
    for (Object* o : order_) {
        if (o->live_) {
            o->queued_ |= what;
        }
    }
    if ((what & Object::kQueuedToTouch) != 0) {
        touchAll_ = true;
        touchQueue_.clear();
    }
    if ((what & Object::kQueuedToSee) != 0) {
        seeAll_ = true;
        seeQueue_.clear();
    }
}

[[gnu::noinline]] void Runtime::leave(Object& o)
{
    auto drop = [&o](std::vector<Object*>& list) { list.erase(std::remove(list.begin(), list.end(), &o), list.end()); };
    if ((o.queued_ & Object::kQueuedToTouch) != 0) {
        touchQueue_.drop(&o);
    }
    if ((o.queued_ & Object::kQueuedToSee) != 0) {
        seeQueue_.drop(&o);
    }
    seeIndex_.erase(o);
    if (o.visible_) {
        drop(visible_);
        drawChanged_ = true;
    }
    contacts_.forget(o);
    touchBatchStale_ = true;
    o.live_ = false;
    o.queued_ = 0;
}

// Further on than the visibility pass has come: judged in this pass.
void Runtime::queuedWhileSeeing(Object& o)
{
    if (!seeingDense_) {
        seeing_.push_back(&o);
        std::push_heap(seeing_.begin(), seeing_.end(),
                       [](const Object* a, const Object* b) { return a->seq_ > b->seq_; });
    }
}

void Runtime::reportContacts()
{
    std::span<Object* const> changed(touchQueue_.list.data(), touchQueue_.size);
    if (touchAll_) {
        // The whole scene: what has a shape now or had one at the last step.
        // Marks are kept, so the next tick takes the whole scene too without
        // queueing a thing, until a recount.
        touchAll_ = keepWholePass();
        if (!touchAll_) {
            for (Object* o : order_) {
                o->queued_ &= static_cast<std::uint8_t>(~Object::kQueuedToTouch);
            }
        }
        if (touchBatchStale_) {
            listShapes();
        }
        changed = touchBatch_;
    } else {
        for (Object* o : changed) {
            o->queued_ &= static_cast<std::uint8_t>(~Object::kQueuedToTouch);
        }
    }
    // Copy: a contact hook may spawn objects, which would move `order_`.
    // The step runs no hook, so nothing is queued while it reads the queue.
    const std::vector<ContactPhase::Pair> began = contacts_.step(changed);
    touchQueue_.clear();
    for (const auto& [a, b] : began) {
        for (const auto& h : a->behaviours_) {
            h->onContact(*b, b->tag());
        }
        for (const auto& h : b->behaviours_) {
            h->onContact(*a, a->tag());
        }
    }
}

[[gnu::noinline]] void Runtime::listShapes()
{
    touchBatch_.resize(order_.size());
    std::size_t n = 0;
    for (Object* o : order_) {
        touchBatch_[n] = o;
        n += static_cast<std::size_t>(o->hasShape() | (o->proxyIndex_ >= 0));
    }
    touchBatch_.resize(n);
    touchBatchStale_ = false;
}

[[gnu::noinline]] void Runtime::startPending()
{
    while (!pendingStart_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingStart_);
        for (Object* o : batch) {
            for (const auto& b : o->behaviours_) {
                b->onStart();
            }
        }
    }
}

// A flat list of every behaviour, rebuilt only when the scene changed, and
// the ones switched on among them, one list for each of the two hooks.
[[gnu::noinline]] void Runtime::listBehaviours()
{
    // The old list may hold removed behaviours: it is only dropped.
    behaviours_.clear();
    updating_.list.clear();
    lateUpdating_.list.clear();
    for (Object* o : order_) {
        for (const auto& b : o->behaviours_) {
            b->index_ = static_cast<int>(behaviours_.size());
            for (Stepped* s : {&updating_, &lateUpdating_}) {
                b.get()->*s->listed = b->updating() && !(b.get()->*s->none);
                if (b.get()->*s->listed) {
                    s->list.push_back(b.get());
                }
            }
            behaviours_.push_back(b.get());
        }
    }
    behavioursDirty_ = false;
}

void Runtime::behaviourSwitchedOn(Behaviour& b)
{
    // Outside the loops a stale list is rebuilt before it is used; inside
    // them it stays valid (nothing is removed while hooks run), and a
    // behaviour spawned there is not in it, as it starts next tick.
    if (b.index_ < 0 || (behavioursDirty_ && stepping_ == nullptr)) {
        return;
    }
    for (Stepped* s : {&updating_, &lateUpdating_}) {
        if (b.*s->listed || b.*s->none) {
            continue;
        }
        b.*s->listed = true;
        const auto at = std::lower_bound(s->list.begin(), s->list.end(), &b,
                                         [](const Behaviour* x, const Behaviour* y) { return x->index_ < y->index_; });
        const auto place = static_cast<std::size_t>(at - s->list.begin());
        s->list.insert(at, &b);
        // Switched on behind the loop: its turn in this loop has passed.
        if (stepping_ == s && place <= s->at) {
            ++s->at;
        }
    }
}

template <class Hook> void Runtime::runListed(Stepped& s, Hook hook)
{
    stepping_ = &s;
    bool Behaviour::*const none = s.none; // held across the hooks
    for (s.at = 0; s.at < s.list.size(); ++s.at) {
        Behaviour* b = s.list[s.at];
        if (b->updating() && !(b->*none)) {
            hook(*b);
        }
    }
    stepping_ = nullptr;
}

void Runtime::runUpdates()
{
    startPending();
    // Taken before the loop, so an object spawned by a hook first gets its
    // onStart next tick and never an onUpdate before it.
    if (behavioursDirty_) {
        listBehaviours();
    }
    runListed(updating_, [](Behaviour& b) { b.onUpdate(); });
    runListed(lateUpdating_, [](Behaviour& b) { b.onLateUpdate(); });
    // Switched off, or without the hook of its own: off the list, now and
    // then (each loop looks at the switch anyway, and a tick where every
    // behaviour runs should not pay for a pass over them all).
    if ((time_.frame & 31) == 0) {
        dropSwitchedOff();
    }
}

[[gnu::noinline]] void Runtime::dropSwitchedOff()
{
    for (Stepped* s : {&updating_, &lateUpdating_}) {
        std::size_t kept = 0;
        for (Behaviour* b : s->list) {
            b->*s->listed = b->updating() && !(b->*s->none);
            if (b->*s->listed) {
                s->list[kept++] = b;
            }
        }
        s->list.resize(kept);
    }
}

[[gnu::noinline]] void Runtime::carryOutRemovals()
{
    if (!(nextRemoval_ <= time_.elapsed)) {
        return;
    }
    // An object goes with its children: the ones due and every one under
    // them, found in the scene's order (which is by seq_) before any hook runs.
    auto due = [this](const Object* o) { return o->removeAt_ >= 0.0 && o->removeAt_ <= time_.elapsed; };
    std::vector<Object*> doomed;
    for (Object* o : order_) {
        for (const Object* up = o; up != nullptr; up = up->parent_) {
            if (due(up)) {
                doomed.push_back(o);
                break;
            }
        }
    }
    if (doomed.empty()) {
        return;
    }
    // By their numbers, sorted as they are found: the lookup reads no
    // object that goes, as those are freed while owned_ is erased.
    std::vector<std::uint32_t> seqs;
    seqs.reserve(doomed.size());
    for (const Object* o : doomed) {
        seqs.push_back(o->seq_);
    }
    auto gone = [&seqs](const Object* o) { return std::binary_search(seqs.begin(), seqs.end(), o->seq_); };
    for (Object* o : doomed) {
        for (const auto& b : o->behaviours_) {
            b->onDestroy();
        }
    }
    for (Object* o : doomed) {
        if (o->parent_ != nullptr && !gone(o->parent_)) {
            o->setParent(nullptr);
        }
    }
    for (Object* o : doomed) {
        leave(*o);
    }
    behavioursDirty_ = true;
    order_.erase(std::remove_if(order_.begin(), order_.end(), gone), order_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](const auto& p) { return gone(p.get()); }),
                 owned_.end());
    nextRemoval_ = std::numeric_limits<double>::infinity();
    for (const Object* o : order_) {
        if (o->removeAt_ >= 0.0) {
            nextRemoval_ = std::min(nextRemoval_, o->removeAt_);
        }
    }
}

namespace {

// World-space half extents of a drawable, grown to cover any rotation.
[[gnu::always_inline]] inline Vec2 worldHalf(const Object& o, const Object::World& world)
{
    const Vec2 h = o.drawable().halfExtents();
    const Vec2 s = world.scale;
    Vec2 w{std::fabs(h.x * s.x), std::fabs(h.y * s.y)};
    if (world.rotation != 0.0f) {
        const float r = std::sqrt(w.x * w.x + w.y * w.y);
        w = {r, r};
    }
    return w;
}

} // namespace

// Only what may have changed is judged again: the objects queued since the
// last pass (moved, or their drawable written) and, when the view moved,
// those visible until now and those the view now reaches. Every other
// drawable stands as it was against the same view, so its answer is the same.
// They are judged in creation order, as hooks expect.
// Judges one queued object against the view, and calls its hooks when that
// changed its visibility. In line: a tick where everything moves judges
// every drawable.
[[gnu::always_inline]] inline void Runtime::seeOne(Object& object, const View& v, float viewHalfWidth)
{
    Object* o = &object;
    seeingSeq_ = o->seq_;
    o->queued_ &= static_cast<std::uint8_t>(~Object::kQueuedToSee);
    const Object::World w = o->world(); // a stale object is a queued one
    if (!o->hasDrawable()) {
        if (seeIndex_.contains(*o)) {
            seeIndex_.erase(*o);
        }
        return;
    }
    const Vec2 half = worldHalf(*o, w);
    seeIndex_.place(*o, w.position.y - half.y, w.position.y + half.y, w.position.x - half.x, w.position.x + half.x);
    const bool visible = std::fabs(w.position.x - v.center.x) <= half.x + viewHalfWidth &&
                         std::fabs(w.position.y - v.center.y) <= half.y + v.halfHeight;
    if (visible != o->visible_) {
        seeChanged(*o, visible);
    }
}

// The same judgement in a pass over the scene's list, which keeps no index
// (it is rebuilt when a later pass needs it). True when the object's hooks
// ran: they may have changed the list.
[[gnu::always_inline]] inline bool Runtime::seeWhole(Object& o, const View& v, float viewHalfWidth)
{
    const Object::World w = o.world(); // derived, as the queued pass does
    if (!o.hasDrawable()) {
        return false;
    }
    const Vec2 half = worldHalf(o, w);
    const bool visible = std::fabs(w.position.x - v.center.x) <= half.x + viewHalfWidth &&
                         std::fabs(w.position.y - v.center.y) <= half.y + v.halfHeight;
    if (visible == o.visible_) {
        return false;
    }
    seeingSeq_ = o.seq_; // what its hooks change from here on is judged in this pass
    seeChanged(o, visible);
    return true;
}

void Runtime::seeChanged(Object& object, bool visible)
{
    Object* o = &object;
    o->visible_ = visible;
    const auto at = std::lower_bound(visible_.begin(), visible_.end(), o,
                                     [](const Object* a, const Object* b) { return a->seq_ < b->seq_; });
    if (visible) {
        visible_.insert(at, o);
    } else if (at != visible_.end() && *at == o) {
        visible_.erase(at);
    }
    for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
        if (visible) {
            o->behaviours_[i]->onBecameVisible();
        } else {
            o->behaviours_[i]->onBecameInvisible();
        }
    }
}

// Every drawable's extent as it stands, after passes that did not keep it.
[[gnu::noinline]] void Runtime::rebuildSeeIndex()
{
    seeIndex_.clear();
    for (Object* o : order_) {
        if (o->hasDrawable()) {
            const Object::World w = o->world();
            const Vec2 half = worldHalf(*o, w);
            seeIndex_.place(*o, w.position.y - half.y, w.position.y + half.y, w.position.x - half.x,
                            w.position.x + half.x);
        }
    }
    seeIndex_.settle();
    seeIndexStale_ = false;
}

void Runtime::updateVisibility()
{
    const View v = view();
    const float viewHalfWidth = v.halfWidth();
    const bool viewMoved = !viewKnown_ || std::memcmp(&v, &lastView_, sizeof(View)) != 0;
    lastView_ = v;
    viewKnown_ = true;
    const bool all = seeAll_;
    const bool keep = all && keepWholePass();
    seeAll_ = false;
    if (seeQueue_.empty() && !viewMoved && !all) {
        return;
    }
    auto later = [](const Object* a, const Object* b) { return a->seq_ > b->seq_; };
    drawChanged_ = true;
    seeingNow_ = true;
    if (all || seeQueue_.size * kDenseShare > order_.size()) {
        // Most objects to judge: all of them, in the order of the scene's
        // list, which is cheaper than a heap of them and a query.
        seeQueue_.clear();
        seeIndexStale_ = true;
        seeingDense_ = true;
        // While the whole-scene passes go on (`keep`), every object is
        // judged and stays marked queued. The list is read again only after
        // hooks ran, which may spawn objects (judged in this pass too).
        const bool every = all || viewMoved;
        Object* const* list = order_.data();
        std::size_t n = order_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Object* o = list[k];
            if (!keep) {
                if (!every && (o->queued_ & Object::kQueuedToSee) == 0) {
                    continue;
                }
                o->queued_ &= static_cast<std::uint8_t>(~Object::kQueuedToSee);
            }
            if (seeWhole(*o, v, viewHalfWidth)) {
                list = order_.data();
                n = order_.size();
            }
        }
        seeingDense_ = false;
        seeingNow_ = false;
        if (keep) {
            seeAll_ = true;
            seeQueue_.clear();
        }
        return;
    }
    seeing_.assign(seeQueue_.list.begin(), seeQueue_.list.begin() + static_cast<std::ptrdiff_t>(seeQueue_.size));
    seeQueue_.clear();
    if (viewMoved) {
        if (seeIndexStale_) {
            rebuildSeeIndex();
        }
        auto take = [this](Object* o) {
            if ((o->queued_ & Object::kQueuedToSee) == 0) {
                o->queued_ |= Object::kQueuedToSee;
                seeing_.push_back(o);
            }
        };
        for (Object* o : visible_) {
            take(o);
        }
        // Widened a little for rounding: the index only finds candidates,
        // the test below decides.
        const float margin = 1e-4f * (1.0f + std::fabs(v.center.y) + v.halfHeight + YIndex::kTall);
        seeIndex_.query(v.center.y - v.halfHeight - margin, v.center.y + v.halfHeight + margin,
                        [&](const YIndex::Entry& e) { take(e.object); });
    }
    std::make_heap(seeing_.begin(), seeing_.end(), later);
    while (!seeing_.empty()) {
        std::pop_heap(seeing_.begin(), seeing_.end(), later);
        Object* o = seeing_.back();
        seeing_.pop_back();
        seeOne(*o, v, viewHalfWidth);
    }
    seeingNow_ = false;
    seeIndex_.settle();
}

// Far to near, and in creation order where depths are equal: a stable sort
// by depth. The order rarely changes between ticks, so while as many items
// are drawn as in the last tick, its order (any order of the same count is a
// valid start), repaired by insertion sort, is almost always right already,
// with no allocation. Creation order as a second key makes that the one order
// a stable sort gives. Other counts and big shuffles take std::sort on both keys.
//
// A round sprite's turn is left out: it would paint the same pixels, and a
// front end then sees a spinning ring as unchanged and repaints nothing.
void Runtime::addDrawItem(Object& o, const Object::World& w)
{
    const Drawable& d = o.drawable_; // not drawable(), which would queue it again
    const float turn = w.rotation == 0.0f || d.turnShows(w.scale) ? w.rotation : 0.0f;
    drawItems_.push_back(DrawItem{&d, {w.position.x, w.position.y}, w.scale, turn, w.position.z});
    drawItemsUnordered_ = drawItemsUnordered_ || std::isnan(w.position.z);
}

void Runtime::buildDrawList()
{
    // Only what the camera sees: the visibility phase has just decided that.
    // With nothing queued and the view where it was, the list stands.
    if (!drawChanged_) {
        return;
    }
    drawChanged_ = false;
    drawItems_.clear();
    drawItemsUnordered_ = false;
    for (Object* o : visible_) {
        if (o->hasDrawable()) {
            addDrawItem(*o, o->world());
        }
    }
    if (drawItemsUnordered_) {
        // NaN orders nothing, so there is no one sorted order to repair
        // towards: the stable sort decides, as it always did.
        drawList_ = drawItems_;
        std::stable_sort(drawList_.begin(), drawList_.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.z > b.z; });
        drawKeys_.clear();
        return;
    }

    const std::size_t n = drawItems_.size();
    auto before = [](const DrawKey& a, const DrawKey& b) { return a.z > b.z || (a.z == b.z && a.index < b.index); };
    bool sorted = drawKeys_.size() == n;
    if (sorted) {
        for (DrawKey& key : drawKeys_) {
            key.z = drawItems_[key.index].z;
        }
        std::size_t budget = 4 * n + 64;
        for (std::size_t k = 1; k < n && sorted; ++k) {
            const DrawKey key = drawKeys_[k];
            std::size_t j = k;
            for (; j > 0 && before(key, drawKeys_[j - 1]); --j) {
                drawKeys_[j] = drawKeys_[j - 1];
                if (--budget == 0) {
                    sorted = false;
                    break;
                }
            }
            drawKeys_[j] = key;
        }
    } else {
        drawKeys_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            drawKeys_.push_back({drawItems_[i].z, static_cast<std::uint32_t>(i)});
        }
    }
    if (!sorted) {
        std::sort(drawKeys_.begin(), drawKeys_.end(), before);
    }
    drawList_.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        drawList_[r] = drawItems_[drawKeys_[r].index];
    }
}

} // namespace engine
