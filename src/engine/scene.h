// The 2D scene: scene objects in a hierarchy, with components that the engine
// calls every frame.
//
// Lifecycle of a component (the engine calls these, in this order):
//   OnCreate()   when the component is added, or, for objects built in a batch
//                (a screen or a template copy), once the whole batch is built,
//                in build order. A component whose object is hidden at that
//                moment is created when the object is first shown.
//   Start()      once, before the component's first frame step: at the start
//                of the next frame in which it is enabled and shown.
//   Update()     each frame step while enabled and shown in the hierarchy.
//   OnDestroy()  when its object is destroyed (also when a screen unloads).
//   OnQuit()     when the program quits, before the objects are destroyed.
// Across objects, calls run in creation order. Objects and components created
// during a frame step get their Start() and first Update() in the next frame.
// A destroyed object is gone at once for the game (ObjectRef reads null, no
// more calls, its routines end); its memory is freed at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/routine.h"
#include "platform/math.h"

namespace platform {

class Scene;
class SceneObject;
class FrameHash;
struct Services;

/// The base of every behaviour attached to a scene object.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void OnCreate() {}
    virtual void Start() {}
    /// The frame step. A component that does not override it is left out of
    /// every frame step after its first.
    virtual void Update();
    virtual void OnDestroy() {}
    /// When the program quits, before any object is destroyed (created
    /// components on live objects only, in creation order).
    virtual void OnQuit() {}
    /// Components that show something feed all that decides how it looks
    /// (picture, colour, text, fill, size...) into the frame's digest, so
    /// that a change draws a new frame (see frame_digest.h). Not called for
    /// objects that are hidden.
    virtual void AddLook(FrameHash& /*hash*/) const {}

    /// A disabled component gets no Start() or Update(); its routines go on.
    bool enabled = true;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Services& services() const;

    /// Starts a timed routine owned by this component; it runs at once up to
    /// its first wait.
    void StartRoutine(Routine routine);

    /// Ends every routine of this component.
    void StopAllRoutines();

protected:
    /// Leaves the frame steps: Update is not called again until
    /// RejoinFrameSteps(), or until its object is moved by SetPosition (or
    /// RotateAround) or put under another parent. For a component whose
    /// frame step has nothing to do until something calls on it or moves it
    /// (an animator with no state playing, a candy at rest); a frame step
    /// taken again with nothing changed must leave again and do nothing.
    void LeaveFrameSteps();
    /// Takes frame steps again: from this frame's update phase if its turn
    /// in the update order is still to come, else from the next frame's, as
    /// if it had been stepped all along.
    void RejoinFrameSteps();

private:
    friend class SceneObject;
    friend class Scene;
    friend class RoutineScheduler;
    SceneObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool awaitingShow_ = false;  // OnCreate owed once the object is shown
    bool noFrameStep_ = false;   // Update is the base's empty one
    bool resting_ = false;       // left the frame steps (LeaveFrameSteps)
    bool stepping_ = false;      // in the scene's list of frame steps
    std::uint32_t liveRoutines_ = 0;
    std::uint32_t slot_ = 0;  // its place among its object's components
};

/// `dynamic_cast<T*>(component)`, answered from a small table per T of the
/// component types already asked about: whether a type is a T never changes,
/// and the board asks the same questions of the same few dozen types every
/// frame (a failed dynamic_cast compares type names).
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_base_of_v<Component, std::remove_cv_t<T>> &&
                  requires(Component * c) { static_cast<T*>(c); }) {
        struct Entry {
            const std::type_info* type;
            bool is;
        };
        constexpr std::size_t kSlots = 64;  // open addressing, never more than half full
        static thread_local std::array<Entry, kSlots> known{};
        static thread_local std::size_t used = 0;
        const std::type_info* type = &typeid(*component);
        const auto hash = reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull;
        for (std::size_t i = static_cast<std::size_t>(hash >> 58);; i = (i + 1) % kSlots) {
            Entry& entry = known[i];
            if (entry.type == type) return entry.is ? static_cast<T*>(component) : nullptr;
            if (entry.type != nullptr) continue;
            const bool is = dynamic_cast<T*>(component) != nullptr;
            if (used < kSlots / 2) {
                entry = {type, is};
                ++used;
            }
            return is ? static_cast<T*>(component) : nullptr;
        }
    } else {
        return dynamic_cast<T*>(component);
    }
}

/// A weak reference to a scene object: reads as null once the object has
/// been destroyed. Safe to keep across frames and screens.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(SceneObject* object);
    ObjectRef(SceneObject& object) : ObjectRef(&object) {}

    SceneObject* get() const;
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

private:
    SceneObject* object_ = nullptr;
    std::weak_ptr<const bool> alive_;
};

/// An object of the 2D scene. Owned by its Scene; create with
/// Scene::CreateObject or Scene::Instantiate, remove with Scene::Destroy.
///
/// Units: objects in the world measure in world units (x right, y up);
/// objects under a Canvas measure in reference pixels of the 480x800 frame
/// (x right, y up, origin at the parent's centre). Rotation is in degrees,
/// counter-clockwise, about the z axis.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag;

    Scene& scene() const { return *scene_; }

    // --- shown / hidden ---------------------------------------------------
    bool activeSelf() const { return active_; }
    /// Shown itself and every parent shown.
    bool activeInHierarchy() const;
    /// Shows or hides this object; hiding ends the routines of every
    /// component in its subtree.
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    // --- hierarchy ----------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    /// Re-parents, keeping the local position (pass nullptr for top level).
    /// Moving under a hidden parent hides the object as SetActive(false)
    /// would; moving out from under one shows it. Putting an object under
    /// itself or its own descendant is refused with a log line; a destroyed
    /// object is not moved.
    void SetParent(SceneObject* parent);
    /// The first child with this name (direct children only), or null.
    SceneObject* FindChild(std::string_view childName) const;

    // --- transform ------------------------------------------------------------
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  ///< degrees, counter-clockwise
    /// Size of a screen element's rectangle, in reference pixels (unscaled).
    Vec2 rectSize;

    Vec3 position() const;  ///< world (or canvas) position
    void SetPosition(Vec3 world);
    Vec3 worldScale() const;  ///< product of the scales up the hierarchy
    float worldRotation() const;
    /// The world orientation as a unit quaternion: a turn of worldRotation()
    /// about z (objects of the flat scene never turn about x or y).
    Quaternion worldOrientation() const { return Quaternion::AboutZ(worldRotation()); }
    /// Turns the object about `point` by `degrees` counter-clockwise (pass a
    /// negative angle for clockwise); the object's own rotation turns too.
    void RotateAround(Vec3 point, float degrees);
    /// Turns the object about its own z axis.
    void Rotate(float degrees) { localRotation += degrees; }

    // --- components -----------------------------------------------------------
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    /// Self first, then children depth first; hidden ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeHidden = false) const {
        if (!includeHidden && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeHidden = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeHidden);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Keeps the object (a top-level one) when another screen is loaded.
    void KeepAcrossScreens() { keep_ = true; }
    bool keptAcrossScreens() const { return keep_; }

    std::uint64_t creationIndex() const { return creationIndex_; }

private:
    friend class Component;
    friend class Scene;
    friend class ObjectRef;
    void Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (auto* child : children_) child->CollectInChildren(out, includeHidden);
    }

    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<bool> alive_;
    std::uint64_t creationIndex_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool keep_ = false;
    std::uint32_t restingComponents_ = 0;  // its components that left the frame steps
};

inline Scene& Component::scene() const { return object_->scene(); }

class Template;
class PickShape;
class Camera;
class RoutineScheduler;

/// The objects of the current screen (and of those kept across screens).
/// Owns every SceneObject; everything else refers to them by pointer within
/// one screen, or by ObjectRef across frames whose lifetime is uncertain.
class Scene {
public:
    explicit Scene(Services& services);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Services& services() const { return *services_; }

    /// A new, empty, shown object; top level when `parent` is null.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Copies a template at a world position (canvas position under a canvas),
    /// with no rotation. The copy's components are created once it is built.
    SceneObject& Instantiate(const Template& tmpl, Vec3 position, SceneObject* parent = nullptr);

    /// Destroys the object and its children now (see the lifecycle above).
    void Destroy(SceneObject* object);
    /// Destroys the object after `seconds` of scaled time.
    void Destroy(SceneObject* object, float seconds);

    /// The first shown object with this name, in creation order, or null.
    SceneObject* Find(std::string_view name) const;
    /// Like Find, but hidden objects count too.
    SceneObject* FindIncludingHidden(std::string_view name) const;
    /// Every live object (shown or hidden), in creation order.
    std::vector<SceneObject*> AllObjects() const;
    /// Calls `visit(object, place)` for every shown object, depth first:
    /// top-level objects in creation order, each followed by its children in
    /// their order under it; `place` is the object's index among all its
    /// parent's children (0 at the top level). Hidden subtrees are skipped
    /// without being walked.
    template <class Visit>
    void VisitShown(Visit&& visit) const {
        for (const SceneObject* root : roots_) VisitShownFrom(*root, 0, visit);
    }
    std::size_t objectCount() const { return objects_.size(); }
    /// The covers of this scene (ui.h), in the order they were created: each
    /// adds itself when created and leaves when destroyed, so that finding
    /// the topmost shown one, every frame of a match, looks at a handful of
    /// objects rather than walking them all.
    std::vector<Component*>& covers() { return covers_; }

    /// The objects that hold a canvas, in creation order (destroyed ones
    /// until they are freed), so that finding the canvases, at every press,
    /// looks at these rather than at every object.
    const std::vector<SceneObject*>& canvasObjects() const { return canvasObjects_; }

    /// The topmost shown pick shape containing the world point, or null:
    /// the highest drawing order wins, then the most recently created.
    PickShape* PickPoint(Vec2 world) const;
    /// The first shown camera, or null.
    Camera* mainCamera() const;

    /// While a batch is open, added components wait to be created until the
    /// batch closes, so a whole screen or template is built before any
    /// OnCreate runs. Batches nest.
    class Batch {
    public:
        explicit Batch(Scene& scene) : scene_(scene) { ++scene_.batchDepth_; }
        ~Batch() { scene_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Scene& scene_;
    };

    /// True while a screen is being unloaded (OnDestroy may check it to skip
    /// effects that make no sense on the way out).
    bool unloading() const { return unloading_; }

    // --- for the engine's frame loop ------------------------------------------
    void RunStartPhase();
    void RunUpdatePhase();
    void RunDelayedDestroys(double now);
    void RunQuitPhase();
    void FreeDestroyed();
    /// Destroys every object not kept across screens.
    void UnloadScreen();
    /// Destroys every object, kept ones included.
    void DestroyAll();
    RoutineScheduler& routines() { return *routines_; }

private:
    friend class Component;
    friend class SceneObject;
    void EndBatch();
    void Rejoin(Component& component);
    /// Brings back into the frame steps the components of `object` that left them.
    void RejoinRestingOn(SceneObject& object);
    static bool UpdatesBefore(const Component* a, const Component* b);
    void DestroyTopLevel(bool spareKept);
    void RequestCreate(Component& component);
    void CreateOrDefer(Component& component);
    void CreatePendingIn(SceneObject& root);
    void DestroyRecursive(SceneObject& object);
    void CancelRoutinesIn(SceneObject& root);
    /// Notes that `object` has no parent any more (it is a root).
    void AddRoot(SceneObject& object);
    /// Adds `object` to a list kept in creation order.
    static void AddInCreationOrder(std::vector<SceneObject*>& list, SceneObject& object);
    template <class Visit>
    static void VisitShownFrom(const SceneObject& object, std::size_t place, Visit& visit) {
        if (!object.active_) return;
        // A destroyed object is not shown, but an object put under it after
        // it was destroyed is, until the end of the frame.
        if (!object.destroyed_) visit(object, place);
        for (std::size_t i = 0; i < object.children_.size(); ++i) VisitShownFrom(*object.children_[i], i, visit);
    }

    Services* services_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    // The objects without a parent, in creation order (destroyed ones until
    // they are freed), so that walks over what is shown can skip hidden
    // subtrees without visiting every object.
    std::vector<SceneObject*> roots_;
    std::vector<Component*> covers_;
    // The objects holding a pick shape, and those holding a canvas, in
    // creation order (destroyed ones until they are freed).
    std::vector<SceneObject*> pickObjects_;
    std::vector<SceneObject*> canvasObjects_;
    // The started components, in the order the update phase calls them
    // (creation order of the objects, then their order on the object), less
    // those whose first Update was the base's and those that left the frame
    // steps: a frame step visits these, not every object.
    std::vector<Component*> steppers_;
    std::size_t updateCursor_ = 0;           // the entry of steppers_ being stepped
    bool updating_ = false;                  // in the update phase
    bool stepsLeft_ = false;                 // some component left the frame steps
    std::vector<Component*> pendingCreate_;  // waiting for a batch to close
    std::uint32_t hiddenPending_ = 0;        // components marked awaitingShow_
    struct DelayedDestroy {
        ObjectRef object;
        double due;
    };
    std::vector<DelayedDestroy> delayed_;
    double firstDelayedDue_ = std::numeric_limits<double>::infinity();  // no entry of delayed_ is due before this
    std::uint64_t nextCreationIndex_ = 0;
    int batchDepth_ = 0;
    bool anyDestroyed_ = false;
    bool unloading_ = false;
    bool startScanDue_ = true;  // some component may be due for Start()
};

}  // namespace platform
