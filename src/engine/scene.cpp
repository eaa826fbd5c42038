// Scene objects, components and the scene that owns them.
#include "engine/scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/drawing.h"
#include "engine/routine_scheduler.h"
#include "engine/services.h"

namespace platform {

namespace {

Vec3 Rotated(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

// --- Component -------------------------------------------------------------------
Services& Component::services() const { return object_->scene().services(); }

void Component::StartRoutine(Routine routine) {
    // A hidden or destroyed object runs no routines; the routine is dropped.
    if (object_->destroyed() || !object_->activeInHierarchy()) {
        services().log.Write("a routine was not started on \"" + object_->name + "\" because the object is " +
                             (object_->destroyed() ? "destroyed" : "hidden"));
        return;
    }
    scene().routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() { scene().routines().CancelAll(*this); }

void Component::Update() {
    noFrameStep_ = true;
    object_->scene().stepsLeft_ = true;
}

void Component::LeaveFrameSteps() {
    if (!resting_) {
        resting_ = true;
        ++object_->restingComponents_;
    }
    object_->scene().stepsLeft_ = true;
}

void Component::RejoinFrameSteps() {
    if (object_) object_->scene().Rejoin(*this);  // (not attached yet: it joins when it starts)
}

// --- ObjectRef -------------------------------------------------------------------
ObjectRef::ObjectRef(SceneObject* object) : object_(object) {
    if (object) alive_ = object->alive_;
}

SceneObject* ObjectRef::get() const {
    if (object_ == nullptr || alive_.expired() || object_->destroyed_) return nullptr;
    return object_;
}

// --- SceneObject -----------------------------------------------------------------
SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), alive_(std::make_shared<bool>(true)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active_ == active || destroyed_) return;
    bool wasShown = activeInHierarchy();
    active_ = active;
    if (!active && wasShown) {
        scene_->CancelRoutinesIn(*this);
    } else if (active && activeInHierarchy()) {
        scene_->startScanDue_ = true;  // a component created earlier may now be due to start
        scene_->CreatePendingIn(*this);
    }
}

void SceneObject::SetParent(SceneObject* parent) {
    // A destroyed object stays where it is: under a live parent it would be
    // left there when its memory is freed.
    if (parent == parent_ || destroyed_) return;
    for (const SceneObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            scene_->services().log.Write("\"" + name + "\" cannot be put under itself or its own child \"" +
                                         parent->name + "\"; its parent is unchanged");
            return;
        }
    }
    const bool wasShown = activeInHierarchy();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        std::erase(scene_->roots_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        scene_->AddRoot(*this);
    }
    // Moving under a hidden parent hides, and under a shown one shows.
    const bool shown = activeInHierarchy();
    if (wasShown && !shown) {
        scene_->CancelRoutinesIn(*this);
    } else if (!wasShown && shown) {
        scene_->startScanDue_ = true;
        scene_->CreatePendingIn(*this);
    }
    if (restingComponents_ != 0) scene_->RejoinRestingOn(*this);
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (auto* c : children_)
        if (c->name == childName && !c->destroyed_) return c;
    return nullptr;
}

Vec3 SceneObject::position() const {
    Vec3 p = localPosition;
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        Vec3 s = o->localScale;
        p = Rotated({p.x * s.x, p.y * s.y, p.z * s.z}, o->localRotation) + o->localPosition;
    }
    return p;
}

void SceneObject::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
    } else {
        Vec3 origin = parent_->position();
        Vec3 s = parent_->worldScale();
        Vec3 d = Rotated(world - origin, -parent_->worldRotation());
        localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
    }
    if (restingComponents_ != 0) scene_->RejoinRestingOn(*this);
}

Vec3 SceneObject::worldScale() const {
    Vec3 s = localScale;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    return s;
}

float SceneObject::worldRotation() const {
    float r = localRotation;
    for (const SceneObject* o = parent_; o; o = o->parent_) r += o->localRotation;
    return r;
}

void SceneObject::RotateAround(Vec3 point, float degrees) {
    SetPosition(point + Rotated(position() - point, degrees));
    localRotation += degrees;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    c.slot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(std::move(component));
    // Picking and pressing look only at the objects that hold what they seek.
    if (ComponentAs<PickShape>(&c) && GetComponent<PickShape>() == &c)
        Scene::AddInCreationOrder(scene_->pickObjects_, *this);
    if (ComponentAs<Canvas>(&c) && GetComponent<Canvas>() == &c)
        Scene::AddInCreationOrder(scene_->canvasObjects_, *this);
    scene_->RequestCreate(c);
}

// --- Scene -----------------------------------------------------------------------
Scene::Scene(Services& services) : services_(&services), routines_(std::make_unique<RoutineScheduler>(services.time)) {}

Scene::~Scene() { DestroyAll(); }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    o.creationIndex_ = nextCreationIndex_++;
    objects_.push_back(std::move(owned));
    roots_.push_back(&o);  // the newest object: last in creation order
    if (parent) o.SetParent(parent);
    return o;
}

SceneObject& Scene::Instantiate(const Template& tmpl, Vec3 position, SceneObject* parent) {
    Batch batch(*this);
    SceneObject& root = CreateObject(tmpl.name(), parent);
    root.SetPosition(position);
    tmpl.Build(root);
    return root;
}

void Scene::RequestCreate(Component& c) {
    // A component added to a destroyed object (from OnDestroy) is never created.
    if (c.object().destroyed()) return;
    if (batchDepth_ > 0) {
        pendingCreate_.push_back(&c);
    } else {
        CreateOrDefer(c);
    }
}

void Scene::AddRoot(SceneObject& object) { AddInCreationOrder(roots_, object); }

void Scene::AddInCreationOrder(std::vector<SceneObject*>& list, SceneObject& object) {
    const auto later =
        std::upper_bound(list.begin(), list.end(), object.creationIndex_,
                         [](std::uint64_t index, const SceneObject* o) { return index < o->creationIndex_; });
    list.insert(later, &object);
}

void Scene::CreateOrDefer(Component& c) {
    if (c.object().activeInHierarchy()) {
        c.created_ = true;
        startScanDue_ = true;
        c.OnCreate();
    } else {
        c.awaitingShow_ = true;
        ++hiddenPending_;
    }
}

void Scene::EndBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0) return;
    std::vector<Component*> pending;
    pending.swap(pendingCreate_);
    for (Component* c : pending) {
        // An earlier OnCreate may have destroyed this one's object.
        if (!c->object().destroyed()) CreateOrDefer(*c);
    }
}

void Scene::CreatePendingIn(SceneObject& root) {
    if (hiddenPending_ == 0) return;
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        // An OnCreate may hide or destroy its own object.
        if (hiddenPending_ == 0 || root.destroyed_ || !root.activeInHierarchy()) return;
        Component* c = root.components_[i].get();
        if (!c->awaitingShow_) continue;
        c->awaitingShow_ = false;
        --hiddenPending_;
        if (batchDepth_ > 0) {
            pendingCreate_.push_back(c);  // shown while a batch is open
        } else {
            c->created_ = true;
            startScanDue_ = true;
            c->OnCreate();
        }
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) {
        SceneObject* child = root.children_[i];
        if (child->active_) CreatePendingIn(*child);
    }
}

void Scene::CancelRoutinesIn(SceneObject& root) {
    for (auto& c : root.components_) routines_->CancelAll(*c);
    for (auto* child : root.children_) CancelRoutinesIn(*child);
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    if (object->parent_) {
        std::erase(object->parent_->children_, object);
        object->parent_ = nullptr;
        AddRoot(*object);
    }
    DestroyRecursive(*object);
    anyDestroyed_ = true;
}

void Scene::Destroy(SceneObject* object, float seconds) {
    if (!object || object->destroyed_) return;
    const double due = services_->time.time() + seconds;
    delayed_.push_back({ObjectRef(object), due});
    // (a NaN time is due at once: it is never later than now)
    firstDelayedDue_ = std::isnan(due) ? -std::numeric_limits<double>::infinity() : std::min(firstDelayedDue_, due);
}

void Scene::DestroyRecursive(SceneObject& object) {
    object.destroyed_ = true;
    // OnDestroy may add components to the object; walk by index.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        routines_->CancelAll(c);
        if (c.awaitingShow_) {
            c.awaitingShow_ = false;
            --hiddenPending_;
        }
        if (c.created_) c.OnDestroy();
    }
    // Children are destroyed with their parent; OnDestroy may add children,
    // so walk by index.
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject* child = object.children_[i];
        if (!child->destroyed_) DestroyRecursive(*child);
    }
}

void Scene::RunDelayedDestroys(double now) {
    // Most frames nothing is due; entries whose object has gone meanwhile
    // wait for the next walk.
    if (delayed_.empty() || firstDelayedDue_ > now) return;
    std::vector<SceneObject*> due;
    firstDelayedDue_ = std::numeric_limits<double>::infinity();
    std::erase_if(delayed_, [&](DelayedDestroy& d) {
        SceneObject* o = d.object.get();
        if (!o) return true;
        if (d.due > now) {
            firstDelayedDue_ = std::min(firstDelayedDue_, d.due);
            return false;
        }
        due.push_back(o);
        return true;
    });
    for (SceneObject* o : due) Destroy(o);  // Destroy ignores repeats
}

void Scene::FreeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    std::erase_if(steppers_, [](const Component* c) { return c->object_->destroyed_; });
    std::erase_if(roots_, [](const SceneObject* o) { return o->destroyed_; });
    std::erase_if(pickObjects_, [](const SceneObject* o) { return o->destroyed_; });
    std::erase_if(canvasObjects_, [](const SceneObject* o) { return o->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

void Scene::DestroyTopLevel(bool spareKept) {
    unloading_ = true;
    // OnDestroy may create objects; keep going until only spared ones remain.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            if (!o->destroyed_ && !o->parent_ && !(spareKept && o->keep_)) {
                Destroy(o);
                again = true;
            }
        }
    }
    // Spared objects keep their delayed destroys.
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return !d.object; });
    FreeDestroyed();
    unloading_ = false;
}

void Scene::UnloadScreen() { DestroyTopLevel(true); }

void Scene::DestroyAll() { DestroyTopLevel(false); }

SceneObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

SceneObject* Scene::FindIncludingHidden(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::AllObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

PickShape* Scene::PickPoint(Vec2 world) const {
    PickShape* best = nullptr;
    int bestOrder = 0;
    for (SceneObject* o : pickObjects_) {
        if (o->destroyed_) continue;
        auto* shape = o->GetComponent<PickShape>();
        if (!shape || !shape->enabled || !o->activeInHierarchy() || !shape->Contains(world)) continue;
        auto* drawer = o->GetComponentInChildren<PictureDrawer>();
        int order = drawer ? drawer->drawingOrder : 0;
        if (!best || order >= bestOrder) {  // later objects win ties
            best = shape;
            bestOrder = order;
        }
    }
    return best;
}

Camera* Scene::mainCamera() const {
    for (auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        if (auto* c = o->GetComponent<Camera>()) return c;
    }
    return nullptr;
}

void Scene::RunStartPhase() {
    // Most frames start nothing: the scan runs only after a component was
    // created or an object shown, and for as long as a disabled component on
    // a shown object waits to start (its flag may be set at any time).
    if (!startScanDue_) return;
    startScanDue_ = false;
    std::vector<Component*> started;  // in update order, as the scan goes
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        const std::size_t n = o->components_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Component* c = o->components_[k].get();
            if (c->created_ && !c->started_ && !c->enabled) startScanDue_ = true;
            if (c->created_ && !c->started_ && c->enabled) {
                c->started_ = true;
                c->stepping_ = true;
                started.push_back(c);
                c->Start();
                // Start may hide or destroy the object.
                if (o->destroyed_ || !o->activeInHierarchy()) break;
            }
        }
    }
    if (started.empty()) return;
    // A component added to an older object steps before newer objects' ones.
    const auto middle = steppers_.insert(steppers_.end(), started.begin(), started.end());
    std::inplace_merge(steppers_.begin(), middle, steppers_.end(), UpdatesBefore);
}

bool Scene::UpdatesBefore(const Component* a, const Component* b) {
    const std::uint64_t ia = a->object_->creationIndex_, ib = b->object_->creationIndex_;
    return ia != ib ? ia < ib : a->slot_ < b->slot_;
}

void Scene::RejoinRestingOn(SceneObject& object) {
    // Rejoining calls no component, so the list cannot change meanwhile.
    for (auto& c : object.components_)
        if (c->resting_) Rejoin(*c);
}

void Scene::Rejoin(Component& c) {
    if (c.resting_) {
        c.resting_ = false;
        --c.object_->restingComponents_;
    }
    // Still listed (it left during this update phase), not started yet (it
    // joins when it starts), or never to step again.
    if (c.stepping_ || !c.started_ || c.noFrameStep_ || c.object_->destroyed_) return;
    const auto at = std::upper_bound(steppers_.begin(), steppers_.end(), &c, UpdatesBefore);
    const auto place = static_cast<std::size_t>(at - steppers_.begin());
    steppers_.insert(at, &c);
    c.stepping_ = true;
    // Rejoining behind the walk of this update phase: its turn has passed.
    if (updating_ && place <= updateCursor_) ++updateCursor_;
}

void Scene::RunQuitPhase() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        for (std::size_t k = 0; k < o->components_.size() && !o->destroyed_; ++k) {
            Component* c = o->components_[k].get();
            if (c->created_) c->OnQuit();
        }
    }
}

void Scene::RunUpdatePhase() {
    // Components are started only in the start phase; one that rejoins the
    // frame steps during this walk is put in its place in the order (see
    // Rejoin). One that turns out to have no frame step of its own leaves
    // the list after its first, and one that left it, at the end of the walk.
    bool anyLeft = false;
    updating_ = true;
    for (updateCursor_ = 0; updateCursor_ < steppers_.size(); ++updateCursor_) {
        Component* c = steppers_[updateCursor_];
        const SceneObject* o = c->object_;
        if (c->resting_) {
            anyLeft = true;
            continue;
        }
        // An earlier Update may have hidden or destroyed the object (or a
        // parent) or disabled the component.
        if (!c->enabled || o->destroyed_ || !o->activeInHierarchy()) continue;
        c->Update();
    }
    updating_ = false;
    if (anyLeft || stepsLeft_) {
        stepsLeft_ = false;
        std::erase_if(steppers_, [](Component* c) {
            const bool leaves = c->noFrameStep_ || c->resting_;
            if (leaves) c->stepping_ = false;
            return leaves;
        });
    }
}

}  // namespace platform
