#pragma once
// Plays an AnimatorController on its object: holds the integer parameters and triggers that the
// game sets, moves between the controller's states each frame and applies the current clip over
// the rest pose captured when the animator starts. Switched off (SetEnabled(false)) it holds its
// pose and ignores every parameter and trigger it is given until it is switched on again.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Action.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace dh {

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    // Copies the authored controller, parameters and handlers; the copy starts afresh.
    Animator(const Animator& other);

    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
    // Takes effect in the next frame: the new controller starts in its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Handlers for events that clips name rather than bind (clips read from content files).
    std::map<std::string, Action> eventHandlers;

    // Ignored while the animator is switched off.
    void SetInteger(const std::string& name, int value);
    // 0 for a parameter never set.
    int GetInteger(const std::string& name) const;
    // Stays set until a transition takes it or ResetTrigger clears it; dropped while switched off.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // Jumps to a state at once, without a transition (authoring and tests).
    void Play(const std::string& stateName);

    // The current state's name; empty before the animator has started.
    const std::string& StateName() const;
    // Seconds the current state has played.
    float StateTime() const;

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    struct RestValue {
        AnimatedProperty property;
        std::string path;
        std::uint64_t objectId = 0;
        bool found = false;
        Vec3 vec;
        float number = 0;
        Color color;
        bool flag = true;
        // The target as last found, good while the scene has removed nothing since `cachedAt`.
        Object* cached = nullptr;
        Scene* cachedIn = nullptr;
        std::uint64_t cachedAt = 0;
        Color* tint = nullptr;
        float* volume = nullptr;
        Object* resolved = nullptr;  // the object `tint` and `volume` were taken from
    };

    void Begin();
    void Enter(int state);
    void EvaluateTransitions();
    void FireEvents(double from, double to, bool inclusiveFrom);
    void FireEvent(const AnimationEvent& event);
    void ApplyPose();
    // The place in bindings_ of `clip`'s binding, made on first use.
    std::size_t BindingOf(const AnimationClip& clip);
    void RestoreAbsent(const AnimationClip* oldClip, const AnimationClip* newClip);
    RestValue* Rest(AnimatedProperty property, const std::string& path);
    void CaptureRest(RestValue& rest);
    // The object `rest` moves; `scene` is the animator's own (looked up once by the caller).
    Object* Target(RestValue& rest, Scene* scene) {
        if (rest.cached && scene && rest.cachedIn == scene && rest.cachedAt == scene->Removals())
            return rest.cached;
        return FindTarget(rest, scene);
    }
    Object* Target(RestValue& rest) { return Target(rest, GetScene()); }
    Object* FindTarget(RestValue& rest, Scene* scene);
    int IntegerSlot(const std::string& name);
    void WriteRest(RestValue& rest);
    float ClipTime() const;
    bool PoseIsFinal() const;
    const AnimationClip* CurrentClip() const;
    // Nothing can change until a parameter, a trigger, the state or the controller is set: no
    // event ahead, no transition to look at, no pose still moving, no end of clip to leave at.
    bool Idle() const;
    void Wake();

    std::shared_ptr<const AnimatorController> controller_;
    // Integer parameters by name; few per animator, so a short list searched in order. Entries
    // are never removed, so their places stay good.
    struct Integer {
        std::string name;
        int value = 0;
    };
    std::vector<Integer> integers_;
    // For each transition of the playing controller, the place in integers_ of the parameter it
    // compares (-1 for a trigger); made when the controller starts.
    std::vector<int> conditionSlots_;
    std::vector<std::string> triggers_;
    std::deque<RestValue> rest_;  // stable addresses while new targets are added
    // For each clip of the playing controller, the rest values of its tracks in the order
    // ApplyPose walks them (position, scale, rotation, tint, volume, active); looked up once.
    std::vector<std::pair<const AnimationClip*, std::vector<RestValue*>>> bindings_;
    // The binding of the current state's clip, or -1 when not looked up since the state changed.
    int currentBinding_ = -1;
    // Events whose bound target lay inside a copied template, pointed at the copy's component.
    std::map<const AnimationEvent*, Action> remappedEvents_;
    const AnimatorController* remappedFor_ = nullptr;
    // The controller being played; differs from `controller` until the next frame after a swap.
    std::shared_ptr<const AnimatorController> playing_;
    int generation_ = 0;  // counts state entries, so event handlers that switch state stop the rest
    // Parameters or state changed since transitions were last looked at.
    bool transitionsDirty_ = true;
    // The pose cannot change any more until the state does (a finished one-shot clip or a clip
    // with nothing to animate): most animators in a battle sit idle like this, so they skip the work.
    bool poseSettled_ = false;
    int state_ = -1;
    // Summed in double: an event at 0.5 s then falls on frame 30 of a 1/60 s step, as authored.
    double stateTime_ = 0;
    // The game time of the last frame counted into stateTime_; an idle animator is not updated
    // and counts the frames it sat out when it wakes.
    double countedUpTo_ = -1e300;
};

}  // namespace dh
