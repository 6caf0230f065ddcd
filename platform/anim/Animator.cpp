/*
 * Plays a controller's states on an object: Update advances the state's time, fires the events
 * passed, follows transitions and writes the clip's pose relative to captured rest values. Once
 * nothing can change it stops updating, and parameter changes or a new state wake it again.
 * `controller_` is the one asked for and `playing_` the one in use; Begin brings them together.
 * Handlers and activation hooks can re-enter this code, so Enter raises `generation_`, and loops
 * that call out compare it to notice that their state has been left.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {

// Tints land on whichever drawable the target carries: a widget image or a world sprite.
Color* TintField(Object& object) {
    // The image wins if an object carries both.
    if (auto* image = object.Get<Image>())
        return &image->color;
    if (auto* sprite = object.Get<SpriteRenderer>())
        return &sprite->color;
    return nullptr;
}

float* VolumeField(Object& object) {
    auto* source = object.Get<AudioSource>();
    return source ? &source->volume : nullptr;
}

// Keeps a frame with a huge delta from firing a short looping clip's events thousands of times.
constexpr int kMaxLoopsPerFrame = 64;

// StateName returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoState;

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {}

// Copies the settings and parameters but not the playback: bindings hold pointers into the other
// animator's rest values, which describe the other object's targets. The remapped events are keyed
// by event address and stay valid because both animators share the controller.
Animator::Animator(const Animator& other)
    : Component(other),
      eventHandlers(other.eventHandlers),
      controller_(other.controller_),
      integers_(other.integers_),
      triggers_(other.triggers_),
      remappedEvents_(other.remappedEvents_),
      remappedFor_(other.remappedFor_) {}

// Returns the position of a parameter, adding it with value 0 if it is new. Begin stores these
// positions in conditionSlots_, so entries of integers_ must not be removed or reordered.
int Animator::IntegerSlot(const std::string& name) {
    for (std::size_t i = 0; i < integers_.size(); ++i) {
        if (integers_[i].name == name)
            return int(i);
    }
    integers_.push_back({name, 0});
    return int(integers_.size() - 1);
}

void Animator::SetInteger(const std::string& name, int value) {
    if (!Enabled())
        return;
    for (auto& integer : integers_) {
        if (integer.name != name)
            continue;
        // Setting the same value again neither wakes the animator nor has the transitions examined
        // again.
        if (integer.value != value) {
            integer.value = value;
            transitionsDirty_ = true;
            Wake();
        }
        return;
    }
    integers_.push_back({name, value});
    transitionsDirty_ = true;
    Wake();
}

int Animator::GetInteger(const std::string& name) const {
    for (const auto& integer : integers_) {
        if (integer.name == name)
            return integer.value;
    }
    return 0;
}

// A trigger stays pending until a transition uses it or ResetTrigger removes it; setting it twice
// before that counts once. A disabled animator ignores the call.
void Animator::SetTrigger(const std::string& name) {
    if (!Enabled())
        return;
    if (!IsTriggerSet(name)) {
        triggers_.push_back(name);
        transitionsDirty_ = true;
        Wake();
    }
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
    transitionsDirty_ = true;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

const std::string& Animator::StateName() const {
    if (!playing_ || state_ < 0)
        return kNoState;
    return playing_->States()[state_].name;
}

void Animator::Play(const std::string& stateName) {
    if (!controller_)
        return;
    // Adopts a newly set controller at once, because the index looked up below must belong to the
    // controller in use.
    if (playing_ != controller_)
        Begin();
    int index = playing_->StateIndex(stateName);
    if (index < 0) {
        Log::Write("Animator on " + GetObject().Path() + ": no state \"" + stateName + "\"");
        return;
    }
    // Restarts the state from time 0 even if it is already current, and shows its first pose
    // without waiting for Update.
    Enter(index);
    ApplyPose();
}

// Only notes the wish; the old controller stays in use until Begin runs from Start, Update or
// Play. A handler can therefore call this while an event of the old controller is being fired.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Wake();
}

void Animator::Start() {
    // If Play has already begun this controller, the state it chose is kept.
    if (controller_ && playing_ != controller_) {
        Begin();
        ApplyPose();
    }
}

void Animator::Update() {
    if (!controller_) {
        SetUpdating(false);
        return;
    }
    if (playing_ != controller_)
        Begin();
    const double now = Time::Now();
    // When Wake has already counted time up to this moment, adding the frame's delta as well would
    // count it twice.
    if (state_ >= 0 && countedUpTo_ != now) {
        const AnimatorState& state = playing_->States()[state_];
        int generation = generation_;
        double before = stateTime_;
        stateTime_ += double(Time::DeltaTime()) * state.speed;
        countedUpTo_ = now;
        FireEvents(before, stateTime_, false);
        // The generation is compared first: if a handler has entered another state, the options of
        // the old one no longer matter.
        if (generation == generation_ && !state.loop && state.exitToDefault) {
            const AnimationClip* clip = state.clip.get();
            int fallback = playing_->DefaultState();
            // A state without a clip counts as having zero length, so it leaves for the default
            // state as soon as its time is checked.
            if (stateTime_ >= (clip ? clip->duration : 0.0f) && fallback >= 0 && fallback != state_)
                Enter(fallback);
        }
    }
    if (transitionsDirty_) {
        // Cleared before the call because Enter sets it again. A chain of transitions thus
        // advances one state per Update, and the flag keeps the animator awake for the next step.
        transitionsDirty_ = false;
        EvaluateTransitions();
    }
    // Comes after the transitions, so that the pose written is that of the state just entered.
    if (!poseSettled_) {
        ApplyPose();
        poseSettled_ = PoseIsFinal();
    }
    if (Idle())
        SetUpdating(false);
}

// Tells whether further updates would have nothing to do. A wrong true here would lose events or
// an exit to the default state, because nothing else advances the time of a sleeping animator
// until it is woken.
bool Animator::Idle() const {
    if (!controller_ || playing_ != controller_ || transitionsDirty_ || !poseSettled_ || state_ < 0)
        return false;
    const AnimatorState& state = playing_->States()[state_];
    const AnimationClip* clip = state.clip.get();
    if (!state.loop && state.exitToDefault && playing_->DefaultState() >= 0 &&
        playing_->DefaultState() != state_)
        return false;  // leaves for the default state when its clip ends
    if (!clip || clip->events.empty())
        return true;
    if (state.loop && clip->duration > 0)
        return false;  // its events come round again
    // Reached by clips that run once or have no length. With the state at 0.3 and an event at 0.5,
    // the animator has to stay awake.
    for (const auto& event : clip->events) {
        if (event.time > stateTime_)
            return false;
    }
    return true;
}

// Must run before the state changes, since the time slept is scaled by the current state's speed:
// asleep from 2.0 to 3.5 at speed 2 adds 3. Moving countedUpTo_ to now keeps an Update at the same
// moment from adding its delta on top.
void Animator::Wake() {
    if (Updating())
        return;
    // Count the frames sat out, up to this one, so that the state's time runs on as if updated.
    if (state_ >= 0 && playing_ && countedUpTo_ > -1e299) {
        stateTime_ += (Time::Now() - countedUpTo_) * playing_->States()[state_].speed;
        countedUpTo_ = Time::Now();
    }
    SetUpdating(true);
}

// While asleep, works out the time that Wake would arrive at, without storing it.
float Animator::StateTime() const {
    if (Updating() || state_ < 0 || !playing_ || countedUpTo_ < -1e299)
        return float(stateTime_);
    return float(stateTime_ + (Time::Now() - countedUpTo_) * playing_->States()[state_].speed);
}

// True when writing the pose again would give the same result: there is nothing to animate, or a
// clip that runs once has reached its end. A looping clip with tracks never settles.
bool Animator::PoseIsFinal() const {
    if (state_ < 0)
        return false;
    const AnimatorState& state = playing_->States()[state_];
    const AnimationClip* clip = state.clip.get();
    if (!clip)
        return true;
    bool animatesNothing = clip->position.empty() && clip->scale.empty() && clip->rotation.empty() &&
                           clip->tint.empty() && clip->volume.empty() && clip->active.empty();
    return animatesNothing || (!state.loop && stateTime_ >= double(clip->duration));
}

// Redirects this animator's callbacks to other objects. Events belong to clips that other
// animators may share, so their changed actions are kept here, by event address, and the clips
// stay untouched.
void Animator::RemapReferences(const ReferenceMap& map) {
    for (auto& [name, action] : eventHandlers)
        action.RemapReferences(map);
    if (!controller_)
        return;
    // Event addresses mean something only for the controller they came from, so another controller
    // starts with an empty map.
    if (remappedFor_ != controller_.get()) {
        remappedEvents_.clear();
        remappedFor_ = controller_.get();
    }
    for (const auto& state : controller_->States()) {
        if (!state.clip)
            continue;
        for (const auto& event : state.clip->events) {
            if (!event.action.Target())
                continue;
            auto it = remappedEvents_.find(&event);
            // Starts from the action already remapped, if there is one, so that remapping twice
            // builds on the first result instead of the clip's own target.
            Action action = it != remappedEvents_.end() ? it->second : event.action;
            Component* before = action.Target();
            action.RemapReferences(map);
            // An action that did not change gets no entry, and FireEvent then uses the clip's own.
            // An existing entry is rewritten either way.
            if (action.Target() != before || it != remappedEvents_.end())
                remappedEvents_[&event] = action;
        }
    }
}

void Animator::Begin() {
    transitionsDirty_ = true;
    poseSettled_ = false;
    // Needs the old `playing_`, through which CurrentClip finds the clip whose targets are put
    // back.
    if (playing_)
        RestoreAbsent(CurrentClip(), nullptr);
    playing_ = controller_;
    state_ = -1;
    // Bindings are keyed by clip address, which may not outlive the old controller. The rest
    // values in rest_ are kept, so the new controller starts from the same rest pose.
    bindings_.clear();
    currentBinding_ = -1;
    // Runs parallel to the controller's transitions: entry i holds the integer's slot for
    // transition i, or -1 for a trigger.
    conditionSlots_.clear();
    for (const auto& t : playing_->Transitions()) {
        bool integer = t.condition.kind == AnimatorCondition::Kind::IntegerEquals;
        conditionSlots_.push_back(integer ? IntegerSlot(t.condition.parameter) : -1);
    }
    // Every clip's targets take their rest values now, before any clip has moved them.
    for (const auto& state : playing_->States()) {
        if (state.clip)
            BindingOf(*state.clip);
    }
    int first = playing_->DefaultState();
    // state_ stays -1, so no pose is written and no event fires until Play enters a state by name.
    if (first < 0) {
        Log::Write("Animator on " + GetObject().Path() + ": controller \"" + playing_->name +
                   "\" has no default state");
        return;
    }
    Enter(first);
}

void Animator::Enter(int state) {
    // Comes first so that time slept is counted at the old state's speed before state_ changes.
    Wake();
    currentBinding_ = -1;
    transitionsDirty_ = true;
    poseSettled_ = false;
    const AnimationClip* old = CurrentClip();
    state_ = state;
    stateTime_ = 0;
    // Raised before the two calls below, which can run outside code. If that code enters yet
    // another state, the number rises again and the loop that called it stops.
    ++generation_;
    RestoreAbsent(old, CurrentClip());
    // Fires the events at time 0. Update later leaves out the start of its interval, so they do
    // not fire a second time.
    FireEvents(0, 0, true);
}

// Takes the first transition in list order that leaves the current state and whose condition
// holds, and at most one per call.
void Animator::EvaluateTransitions() {
    const std::vector<AnimatorTransition>& transitions = playing_->Transitions();
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        if (!t.LeavesFrom(state_))
            continue;
        const int slot = conditionSlots_[i];
        bool isTrigger = slot < 0;
        bool holds = isTrigger ? !triggers_.empty() && IsTriggerSet(t.condition.parameter)
                               : integers_[std::size_t(slot)].value == t.condition.value;
        if (!holds)
            continue;
        int target = t.toIndex;
        // A target that is not a state index cannot be entered; the search goes on with later
        // transitions.
        if (target < 0)
            continue;
        // The trigger is used up before Enter, so one set again by an event handler in there
        // survives. A trigger may restart the current state; an integer keeps its value and would
        // restart it at each evaluation, so it only enters a different one.
        if (isTrigger) {
            ResetTrigger(t.condition.parameter);
            Enter(target);
        } else if (target != state_) {
            Enter(target);
        }
        // Also reached when an integer already points at the current state: that match still holds
        // off the transitions after it.
        return;
    }
}

// Fires events after `from` and up to and including `to`, or from `from` itself if `inclusiveFrom`
// is set. An event at 0.5 fires in the step from 0.3 to 0.5 and not in the next, which starts at
// 0.5.
void Animator::FireEvents(double from, double to, bool inclusiveFrom) {
    if (state_ < 0)
        return;
    const AnimatorState& state = playing_->States()[state_];
    if (!state.clip || state.clip->events.empty())
        return;
    if (!state.loop || state.clip->duration <= 0) {
        // Most frames fall between events: look before holding on to the clip.
        bool any = false;
        for (const auto& event : state.clip->events)
            any |= (inclusiveFrom ? event.time >= from : event.time > from) && event.time <= to;
        if (!any)
            return;
    }
    std::shared_ptr<const AnimationClip> clip = state.clip;  // a handler may swap the controller
    std::shared_ptr<const AnimatorController> keep = playing_;
    int generation = generation_;
    auto due = [&](double at) { return (inclusiveFrom ? at >= from : at > from) && at <= to; };
    if (!state.loop || clip->duration <= 0) {
        for (const auto& event : clip->events) {
            if (!due(event.time))
                continue;
            FireEvent(event);
            // The handler has entered another state, so the remaining events of this one are
            // dropped.
            if (generation != generation_)
                return;
        }
        return;
    }
    double length = clip->duration;
    // Visits each lap that the step touches. With a length of 0.5 and a step from 0.9 to 1.1, laps
    // 1 and 2 are examined: an event at 0.45 fires at 0.95 and one at 0 fires at 1.0. Laps beyond
    // the limit are skipped for good, as the next step starts at `to`.
    int firstLoop = int(std::floor(from / length));
    int lastLoop = std::min(int(std::floor(to / length)), firstLoop + kMaxLoopsPerFrame);
    for (int loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const auto& event : clip->events) {
            if (!due(loop * length + event.time))
                continue;
            FireEvent(event);
            if (generation != generation_)
                return;
        }
    }
}

// Looks for the callback in order of precedence: the action remapped for this animator, the action
// bound in the clip, then the handler under the event's name. An event with neither an action nor
// a name passes silently.
void Animator::FireEvent(const AnimationEvent& event) {
    // The remapped actions apply only if they were made for the controller in use.
    if (remappedFor_ == playing_.get()) {
        auto it = remappedEvents_.find(&event);
        if (it != remappedEvents_.end()) {
            it->second();
            return;
        }
    }
    if (event.action) {
        event.action();
        return;
    }
    auto handler = eventHandlers.find(event.name);
    if (handler != eventHandlers.end() && handler->second) {
        handler->second();
        return;
    }
    if (!event.name.empty()) {
        Log::Write("Animator on " + GetObject().Path() + ": no handler for event \"" + event.name + "\"");
    }
}

const AnimationClip* Animator::CurrentClip() const {
    if (!playing_ || state_ < 0)
        return nullptr;
    return playing_->States()[state_].clip.get();
}

float Animator::ClipTime() const {
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->duration <= 0)
        return 0;
    if (playing_->States()[state_].loop)
        return float(std::fmod(stateTime_, double(clip->duration)));
    return float(std::min(stateTime_, double(clip->duration)));
}

// Clips that move the same property of the same path share one entry, so RestoreAbsent can compare
// pointers, and the rest value is not taken again after a clip has moved the target.
Animator::RestValue* Animator::Rest(AnimatedProperty property, const std::string& path) {
    for (auto& r : rest_) {
        if (r.property == property && r.path == path) {
            if (!r.found)
                CaptureRest(r);
            return &r;
        }
    }
    RestValue r;
    r.property = property;
    r.path = path;
    CaptureRest(r);
    // Bindings keep the address returned below, so rest_ must not move its elements when it grows.
    rest_.push_back(std::move(r));
    return &rest_.back();
}

// Leaves `found` false if the object, or the drawable or audio source the property needs, is
// absent. Rest and FindTarget try again later, so a child added after Begin is still picked up.
void Animator::CaptureRest(RestValue& rest) {
    Object* target = rest.path.empty() ? &GetObject() : GetObject().FindPath(rest.path);
    if (!target)
        return;
    rest.objectId = target->Id();
    switch (rest.property) {
        case AnimatedProperty::Position:
            rest.vec = target->localPosition;
            break;
        case AnimatedProperty::Scale:
            rest.vec = target->localScale;
            break;
        case AnimatedProperty::Rotation:
            rest.number = target->localRotation;
            break;
        case AnimatedProperty::Tint:
            if (Color* c = TintField(*target))
                rest.color = *c;
            else
                return;
            break;
        case AnimatedProperty::Active:
            rest.flag = target->ActiveSelf();
            break;
        case AnimatedProperty::Volume:
            if (float* v = VolumeField(*target))
                rest.number = *v;
            else
                return;
            break;
    }
    rest.found = true;
}

// Resolves an entry to its object and refreshes what is cached for it; null means that there is
// nothing to write to at present.
Object* Animator::FindTarget(RestValue& rest, Scene* scene) {
    rest.cached = nullptr;
    if (!rest.found) {
        CaptureRest(rest);
        if (!rest.found)
            return nullptr;
    }
    Object* target = nullptr;
    if (rest.path.empty()) {
        target = &GetObject();
    } else {
        // With a scene the object is found by the id captured with its rest value, so another
        // object that has taken over the path does not receive it.
        target = scene ? scene->ObjectById(rest.objectId) : GetObject().FindPath(rest.path);
        if (!target) {
            rest.found = false;  // destroyed; a later child of that name is taken afresh
            rest.resolved = nullptr;
            return nullptr;
        }
    }
    if (target != rest.resolved || !scene) {
        // Found by id, which is never reused: the same object keeps the same fields.
        rest.tint = TintField(*target);
        rest.volume = VolumeField(*target);
        rest.resolved = target;
    }
    if (scene) {
        // A plain pointer cannot tell that its object is gone, so the scene and its removal count
        // are stored beside it.
        rest.cached = target;
        rest.cachedIn = scene;
        rest.cachedAt = scene->Removals();
    }
    return target;
}

void Animator::WriteRest(RestValue& rest) {
    Object* target = Target(rest);
    if (!target)
        return;
    switch (rest.property) {
        case AnimatedProperty::Position:
            target->localPosition = rest.vec;
            break;
        case AnimatedProperty::Scale:
            target->localScale = rest.vec;
            break;
        case AnimatedProperty::Rotation:
            target->localRotation = rest.number;
            break;
        case AnimatedProperty::Tint:
            if (Color* c = TintField(*target))
                *c = rest.color;
            break;
        case AnimatedProperty::Active:
            // SetActive runs hooks, so it is called only for a real change.
            if (target->ActiveSelf() != rest.flag)
                target->SetActive(rest.flag);
            break;
        case AnimatedProperty::Volume:
            if (float* v = VolumeField(*target))
                *v = rest.number;
            break;
    }
}

// Puts back what the old clip moved and the new one does not. Going from a clip with position and
// tint to one with position only, the tint is restored, while the position is left for ApplyPose
// to overwrite. A null `newClip` restores everything the old clip moved.
void Animator::RestoreAbsent(const AnimationClip* oldClip, const AnimationClip* newClip) {
    if (!oldClip)
        return;
    const std::size_t from = BindingOf(*oldClip);
    const std::size_t to = newClip ? BindingOf(*newClip) : 0;
    // Indexed afresh each time: putting an object back may run hooks that play another state.
    const int generation = generation_;
    for (std::size_t i = 0; i < bindings_[from].second.size(); ++i) {
        RestValue* rest = bindings_[from].second[i];
        if (newClip) {
            const std::vector<RestValue*>& kept = bindings_[to].second;
            if (std::find(kept.begin(), kept.end(), rest) != kept.end())
                continue;
        }
        WriteRest(*rest);
        if (generation != generation_)
            return;
    }
}

// Returns an index, not a pointer, because bindings_ can grow and move its elements. The order of
// the loops below is a contract with ApplyPose, which walks the same list with one running
// counter: two position tracks and a scale track take places 0, 1 and 2.
std::size_t Animator::BindingOf(const AnimationClip& clip) {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].first == &clip)
            return i;
    }
    std::vector<RestValue*> binding;
    for (const auto& t : clip.position)
        binding.push_back(Rest(AnimatedProperty::Position, t.path));
    for (const auto& t : clip.scale)
        binding.push_back(Rest(AnimatedProperty::Scale, t.path));
    for (const auto& t : clip.rotation)
        binding.push_back(Rest(AnimatedProperty::Rotation, t.path));
    for (const auto& t : clip.tint)
        binding.push_back(Rest(AnimatedProperty::Tint, t.path));
    for (const auto& t : clip.volume)
        binding.push_back(Rest(AnimatedProperty::Volume, t.path));
    for (const auto& t : clip.active)
        binding.push_back(Rest(AnimatedProperty::Active, t.path));
    bindings_.emplace_back(&clip, std::move(binding));
    return bindings_.size() - 1;
}

// Writes the clip's values at the current time. Offsets are applied to the stored rest value, not
// to the target's present one, so repeated calls do not add up: rest 1 with a sample of 0.5 gives
// 1.5 each time.
void Animator::ApplyPose() {
    const AnimatorState* state = state_ >= 0 ? &playing_->States()[state_] : nullptr;
    if (!state || !state->clip)
        return;
    const AnimationClip* clip = state->clip.get();
    // Enter and Begin reset the index to -1, so the search through the bindings happens once per
    // state entered.
    if (currentBinding_ < 0)
        currentBinding_ = int(BindingOf(*clip));
    const std::size_t slot = std::size_t(currentBinding_);
    RestValue* const* binding = bindings_[slot].second.data();
    Scene* scene = GetScene();
    float time = ClipTime();
    std::size_t k = 0;
    for (const auto& track : clip->position) {
        RestValue& rest = *binding[k++];
        if (Object* target = Target(rest, scene))
            target->localPosition = rest.vec + track.Sample(time);
    }
    for (const auto& track : clip->scale) {
        RestValue& rest = *binding[k++];
        if (Object* target = Target(rest, scene))
            target->localScale = rest.vec.Scaled(track.Sample(time));
    }
    for (const auto& track : clip->rotation) {
        RestValue& rest = *binding[k++];
        if (Object* target = Target(rest, scene))
            target->localRotation = rest.number + track.Sample(time);
    }
    for (const auto& track : clip->tint) {
        RestValue& rest = *binding[k++];
        // The target may exist without a drawable to tint, in which case the track has no effect.
        if (Target(rest, scene) && rest.tint)
            *rest.tint = track.Sample(time);
    }
    for (const auto& track : clip->volume) {
        RestValue& rest = *binding[k++];
        if (Target(rest, scene) && rest.volume)
            *rest.volume = track.Sample(time);
    }
    // Activity last: switching an object off or on runs its components' hooks, which may move
    // this animator to another state; then that state's pose stands and this one stops here.
    const int generation = generation_;
    for (std::size_t i = 0; i < clip->active.size(); ++i) {
        // Looked up through bindings_ on each turn, unlike the loops above, because hooks run by
        // SetActive can make the vector grow and leave the pointer taken earlier stale.
        RestValue& rest = *bindings_[slot].second[k++];
        Object* target = Target(rest, scene);
        bool on = clip->active[i].Sample(time);
        if (target && target->ActiveSelf() != on) {
            target->SetActive(on);
            if (generation != generation_)
                return;
        }
    }
}

}  // namespace dh
