#pragma once
// A scene: the objects of one screen of the game, walked once a frame. It runs the two start-up
// moments when it opens, removes destroyed objects at the end of the frame and never changes its
// tree while it is being walked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/detail/SceneIndex.h"

namespace dh {

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    bool Started() const { return started_; }
    // A scene whose game logic must not depend on the frame rate (the battle, whose records are
    // replayed) asks for a fixed step: while it is open, the frame loop advances game time only
    // in steps of exactly this many seconds, as many a frame as the wall time has covered.
    // 0 (the default): one step a frame, of the frame's own length.
    void SetFixedStep(double seconds) { fixedStep_ = seconds; }
    double FixedStep() const { return fixedStep_; }

    // A new empty object, a root or the last child of `parent`.
    Object& NewObject(std::string name, Object* parent = nullptr);
    // A copy of a template (or of any object tree) placed in this scene.
    Object& Create(const Object& original, Object* parent = nullptr);
    Object& Create(const Object& original, Vec3 position, Object* parent = nullptr);
    // Removes the object and its children at the end of this frame (or once `delaySeconds` of
    // game time have passed).
    void Destroy(Object* object, float delaySeconds = 0);
    // The object survives scene switches; it becomes a root if it was not one.
    void KeepAcrossScenes(Object* object);

    // The first component of type T on an active object, in hierarchy order.
    template <class T>
    T* Find(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;
    template <class T>
    int Count(bool includeInactive = false) const;
    // The first active object with that tag, in hierarchy order.
    Object* FindTagged(const std::string& tag) const;
    // By name (or a path "a/b/c"), depth first; an active object is taken before an inactive
    // one of the same name.
    Object* FindObject(const std::string& nameOrPath) const;
    Object* ObjectById(std::uint64_t id) const;

    // Visits every object in hierarchy order (depth first, parents before children).
    void ForEachObject(const std::function<void(Object&)>& visit, bool includeInactive = true) const;
    const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }
    std::size_t ObjectCount() const { return byId_.Size(); }
    // Grows each time an object leaves the scene: a cached object pointer taken at an older count
    // must be looked up again. No two scenes share a count, so a scene opened where a closed one
    // lived cannot pass for it.
    std::uint64_t Removals() const { return removals_; }

    // --- driven by the frame loop
    void Begin();
    void Update();
    void EndOfFrame(double now);

private:
    friend class Object;
    friend class Component;
    friend class SceneManager;

    // Puts the component on the update list or takes it off, as it now wants Update() or not.
    void SyncUpdates(Component& c);
    void LeaveUpdates(Component& c);
    // Keeps byType_ in step as components arrive in this scene and leave it.
    void IndexComponent(Component& c);
    void UnindexComponent(Component& c);
    // Sorts components of this scene's objects into hierarchy order: depth first, an object's own
    // components (in their order) before its children's.
    static constexpr std::size_t kFewMatches = 4;
    void InHierarchyOrder(Component** components, std::size_t count) const;
    // Calls visit(component) for each component of a class that is a T, until it returns false.
    template <class T, class Visit>
    void ForEachOfType(bool includeInactive, Visit visit) const;
    void Register(Object& o);
    void Unregister(Object& o);
    void ObjectArrived(Object& o);
    void QueueStart(Component& c);
    void Dequeue(Component& c);
    void FlushStarts();
    void RunEarly(Object& o);
    void InsertRoot(std::unique_ptr<Object> o, bool atFront = false);
    std::unique_ptr<Object> TakeRoot(Object* o);

    struct PendingDestroy {
        std::uint64_t id;
        double due;
    };

    std::string name_;
    int buildIndex_;
    bool started_ = false;
    double fixedStep_ = 0;
    // Set while the scene destroys its objects for good: they need not leave its lists one by one.
    bool closing_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
    detail::ObjectIdTable byId_;
    std::vector<Component*> startQueue_;
    // The started, enabled, active components that want Update(), in the order they joined. A
    // component that leaves during a frame leaves a hole, closed before the next frame's walk.
    std::vector<Component*> updateList_;
    std::size_t updateHoles_ = 0;
    // The components by class, so that a lookup by type need not walk the tree.
    detail::ComponentsByType byType_;
    std::uint64_t removals_ = 0;
    std::vector<PendingDestroy> pendingDestroys_;
    double nextDestroyDue_ = 0;  // no pending removal is due before this game time
};

}  // namespace dh

// The lookups by type above, through the scene's index of components by class.
#include "platform/core/detail/SceneLookups.h"
