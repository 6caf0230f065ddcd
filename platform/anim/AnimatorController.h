#pragma once
// The authored state machine behind an Animator: named states, each playing one clip, and
// transitions into them on an integer parameter's value or on a trigger. Transitions are checked
// in the order they were added and the first whose condition holds is taken; a trigger is used
// up when its transition is taken. A state that does not loop may return to the default state
// when its clip ends. One controller is shared by every object that animates the same way, so it
// is immutable once handed to an Animator.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace dh {

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: the state holds the rest pose
    bool loop = true;
    // Only for a state that does not loop: go to the default state when the clip has ended.
    bool exitToDefault = false;
    float speed = 1;
};

struct AnimatorCondition {
    enum class Kind { IntegerEquals, Trigger };
    Kind kind = Kind::Trigger;
    std::string parameter;
    int value = 0;  // IntegerEquals only
};

struct AnimatorTransition {
    AnimatorCondition condition;
    std::string to;
    // The states this transition leaves from; empty means any state.
    std::vector<std::string> from;
    // The same by state index, kept up to date by the controller as states and transitions are
    // added (-1 / left out where no such state exists).
    int toIndex = -1;
    std::vector<int> fromIndices;
    // Whether the transition can leave `state`.
    bool LeavesFrom(int state) const {
        return from.empty() || std::find(fromIndices.begin(), fromIndices.end(), state) != fromIndices.end();
    }
};

struct StateOptions {
    bool loop = true;
    bool exitToDefault = false;
    float speed = 1;
};

class AnimatorController {
public:
    std::string name;

    // The first state added is the default until SetDefault names another.
    AnimatorController& AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip,
                                 StateOptions options = {});
    AnimatorController& SetDefault(std::string stateName);
    AnimatorController& OnInteger(std::string parameter, int value, std::string to,
                                  std::vector<std::string> from = {});
    AnimatorController& OnTrigger(std::string trigger, std::string to, std::vector<std::string> from = {});

    const std::vector<AnimatorState>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    // -1 when there is no such state.
    int StateIndex(const std::string& stateName) const;
    int DefaultState() const { return defaultIndex_; }
    const std::string& DefaultStateName() const { return default_; }

    // Problems that would make the controller misbehave (unknown target or source states, a
    // missing default), one line each; empty when it is sound.
    std::vector<std::string> Problems() const;

private:
    void Resolve();

    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::string default_;
    int defaultIndex_ = -1;
};

}  // namespace dh
