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

namespace dh {

namespace detail {
// The objects of a scene by id: open addressing with linear probing, so that an object joining or
// leaving a scene costs no allocation of its own. Id 0 is never given to an object.
class ObjectIdTable {
public:
    Object* Find(std::uint64_t id) const;
    void Insert(std::uint64_t id, Object* object);  // replaces an entry of the same id
    void Erase(std::uint64_t id);
    std::size_t Size() const { return size_; }
    // Empties the table, keeping its room.
    void Clear();

private:
    struct Slot {
        std::uint64_t id = 0;
        Object* object = nullptr;
    };
    std::size_t Home(std::uint64_t id) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t size_ = 0;
    int shift_ = 64;
};
}  // namespace detail

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    bool Started() const { return started_; }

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
    // Set while the scene destroys its objects for good: they need not leave its lists one by one.
    bool closing_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
    detail::ObjectIdTable byId_;
    std::vector<Component*> startQueue_;
    // The started, enabled, active components that want Update(), in the order they joined. A
    // component that leaves during a frame leaves a hole, closed before the next frame's walk.
    std::vector<Component*> updateList_;
    std::size_t updateHoles_ = 0;
    // The components of this scene's objects by concrete class number (in no particular order),
    // so that looking up the one component of a type need not walk the tree.
    std::vector<std::vector<Component*>> byType_;
    std::vector<int> presentTypes_;  // class numbers whose list is not empty
    std::vector<int> presentAt_;     // by class number: place in presentTypes_, -1 if absent
    // Changes (to a number no scene has used) whenever a class's list stops being empty.
    std::uint64_t typesGeneration_;
    int untypedComponents_ = 0;  // components made outside Object::Add, found only by walking
    std::uint64_t removals_ = 0;
    std::vector<PendingDestroy> pendingDestroys_;
    double nextDestroyDue_ = 0;  // no pending removal is due before this game time
};

template <class T, class Visit>
void Scene::ForEachOfType(bool includeInactive, Visit visit) const {
    // The classes that are T's among those present, worked out again only when a class arrives.
    struct Memo {
        std::uint64_t generation = 0;
        std::vector<int> classes;
    };
    static thread_local Memo memo;
    if (memo.generation != typesGeneration_) {
        memo.classes.clear();
        for (int k : presentTypes_) {
            if (detail::ClassIsA<T>(k, byType_[std::size_t(k)].front())) memo.classes.push_back(k);
        }
        memo.generation = typesGeneration_;
    }
    for (int k : memo.classes) {
        for (Component* c : byType_[std::size_t(k)]) {
            if (!includeInactive && !c->ObjectPtr()->ActiveInHierarchy()) continue;
            if (!visit(c)) return;
        }
    }
}

template <class T>
T* Scene::Find(bool includeInactive) const {
    if (untypedComponents_ == 0) {
        // Usually there is just one: then no walk is needed to know it comes first.
        Component* only = nullptr;
        int matches = 0;
        ForEachOfType<T>(includeInactive, [&](Component* c) {
            only = c;
            return ++matches < 2;
        });
        if (matches == 0) return nullptr;
        if (matches == 1) return detail::ComponentAs<T>(only);
    }
    for (const auto& root : roots_) {
        if (T* t = root->GetInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
int Scene::Count(bool includeInactive) const {
    if (untypedComponents_ > 0) return int(FindAll<T>(includeInactive).size());
    int count = 0;
    ForEachOfType<T>(includeInactive, [&](Component*) {
        ++count;
        return true;
    });
    return count;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    if (untypedComponents_ == 0) {
        // A few matches are put in hierarchy order without walking the whole tree.
        Component* found[kFewMatches];
        std::size_t matches = 0;
        ForEachOfType<T>(includeInactive, [&](Component* c) {
            if (matches < kFewMatches)
                found[matches] = c;
            return ++matches <= kFewMatches;
        });
        if (matches <= kFewMatches) {
            InHierarchyOrder(found, matches);
            out.reserve(matches);
            for (std::size_t i = 0; i < matches; ++i)
                out.push_back(detail::ComponentAs<T>(found[i]));
            return out;
        }
    }
    for (const auto& root : roots_)
        root->GetAllInChildren<T>(out, includeInactive);
    return out;
}

}  // namespace dh
