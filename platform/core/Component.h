#pragma once
// Base of every behaviour the game attaches to an object. The runtime calls the four hooks
// below at fixed moments; a component keeps plain references to what it finds and owns the
// timed sequences it starts, which end when the component does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Sequence.h"

namespace dh {

class Object;
class Scene;
class ReferenceMap;

class Component {
public:
    Component() = default;
    // Copies authored fields only: the copy belongs to no object, has not started and owns no
    // sequence. Template copies are made this way.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // The early moment: when the scene starts (or the object is created or first activated in a
    // running scene), before any component of the scene passes Start().
    virtual void EarlyStart() {}
    // The start moment: after every component of the scene has passed EarlyStart().
    virtual void Start() {}
    // Once a frame while enabled and active; only called for classes that override it.
    virtual void Update() {}
    // Each time the component becomes enabled and active, including the start of its scene.
    virtual void OnEnabled() {}
    // Components with a lower number pass each start-up moment before those with a higher one.
    virtual int ExecutionOrder() const { return 0; }
    // Points authored references that lead into a copied template at the copy's own objects.
    virtual void RemapReferences(const ReferenceMap&) {}

    Object& GetObject() const { return *object_; }
    Object* ObjectPtr() const { return object_; }
    // The scene the component lives in, or nullptr for a template.
    Scene* GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Runs the sequence's first step at once; later steps follow its waits. The sequence ends
    // with this component.
    void StartSequence(Sequence sequence);
    // Ends every sequence this component started.
    void StopAllSequences();
    int RunningSequences() const { return runningSequences_; }

    // The dense number of the component's concrete class (-1 for one made outside Object::Add).
    int TypeIndex() const { return typeIndex_; }

    bool HasEarlyStarted() const { return earlyStarted_; }
    bool HasStarted() const { return started_; }

    // Used by Object when components are added or copied.
    std::unique_ptr<Component> Clone() const { return cloner_ ? cloner_(*this) : nullptr; }

protected:
    // A component that knows it has nothing to do each frame until something is set on it leaves
    // the frame's Update() calls with false and comes back with true (an idle animator, a sound
    // that is not fading). Components update by default.
    void SetUpdating(bool updating);
    bool Updating() const { return updating_; }

private:
    friend class Object;
    friend class Scene;
    friend class SequenceScheduler;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    Object* object_ = nullptr;
    Cloner cloner_ = nullptr;
    bool enabled_ = true;
    bool wantsUpdate_ = false;
    bool earlyStarted_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool updating_ = true;
    int runningSequences_ = 0;
    // Bookkeeping of the fast lookups (detail/ComponentTypes.h): the class number, the place in
    // its scene's update list and in its scene's list of its class, -1 when not on them.
    int typeIndex_ = -1;
    int updateSlot_ = -1;
    int typeSlot_ = -1;
};

}  // namespace dh

// How Get<T>() and Find<T>() tell a component's class cheaply.
#include "platform/core/detail/ComponentTypes.h"
