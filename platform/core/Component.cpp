/*
 * Ties a component's life to its scene and to the runtime's sequences. Changes to enabled_ and
 * updating_ are passed to the scene through SyncUpdates, and the destructor takes the component
 * out of the scene's bookkeeping and cancels its sequences.
 */
#include "platform/core/Component.h"

#include <atomic>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

// updating_ and the start flags are left at their defaults, so a copy of an idle or started
// component begins as a new one.
Component::Component(const Component& other)
    : cloner_(other.cloner_),
      enabled_(other.enabled_),
      wantsUpdate_(other.wantsUpdate_),
      typeIndex_(other.typeIndex_) {}

namespace detail {
namespace {
std::atomic<int> nextTypeIndex{0};
}
int NewComponentTypeIndex() {
    return nextTypeIndex++;
}
int ComponentTypeCount() {
    return nextTypeIndex.load();
}
}  // namespace detail

Component::~Component() {
    // A scene that is closing drops its lists whole; only a scene that goes on needs telling.
    Scene* scene = object_ ? object_->GetScene() : nullptr;
    if (scene && scene->closing_)
        scene = nullptr;
    if (scene) {
        if (updateSlot_ >= 0)
            scene->LeaveUpdates(*this);
        scene->UnindexComponent(*this);
    }
    if (runningSequences_ > 0) {
        if (Runtime* rt = Runtime::CurrentOrNull())
            rt->Sequences().CancelOwner(this);
    }
    if (startQueued_ && scene)
        scene->Dequeue(*this);
}

Scene* Component::GetScene() const {
    return object_ ? object_->GetScene() : nullptr;
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Scene* scene = GetScene();
    if (scene)
        scene->SyncUpdates(*this);
    // Catches up on start-up missed while disabled: EarlyStart at most once, then OnEnabled, with
    // Start left to the scene's queue.
    if (enabled && scene && scene->Started() && object_->ActiveInHierarchy()) {
        if (!earlyStarted_) {
            // Set before the call, so that EarlyStart is not entered again if it switches the
            // component off and on.
            earlyStarted_ = true;
            EarlyStart();
        }
        OnEnabled();
        if (!started_)
            scene->QueueStart(*this);
    }
}

void Component::SetUpdating(bool updating) {
    if (updating_ == updating)
        return;
    updating_ = updating;
    if (Scene* scene = GetScene())
        scene->SyncUpdates(*this);
}

void Component::StartSequence(Sequence sequence) {
    Runtime::Current().Sequences().Start(this, std::move(sequence));
}

void Component::StopAllSequences() {
    if (runningSequences_ > 0)
        Runtime::Current().Sequences().CancelOwner(this);
}

}  // namespace dh
