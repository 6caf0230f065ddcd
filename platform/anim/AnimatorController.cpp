/*
 * Assembles an animator's state machine by chained calls that append states and transitions by
 * name. After each change Resolve turns the names into indices again, so a transition may be added
 * before the states it mentions. A name that matches no state is tolerated while building and
 * reported by Problems.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

namespace dh {

AnimatorController& AnimatorController::AddState(std::string stateName,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 StateOptions options) {
    // Only fills an unset default, so an earlier SetDefault is kept. The name must be copied here,
    // before it is moved into the state below.
    if (default_.empty())
        default_ = stateName;
    AnimatorState state;
    state.name = std::move(stateName);
    state.clip = std::move(clip);
    state.loop = options.loop;
    state.exitToDefault = options.exitToDefault;
    state.speed = options.speed;
    states_.push_back(std::move(state));
    // The new state may be one that an earlier transition or SetDefault already named.
    Resolve();
    return *this;
}

AnimatorController& AnimatorController::SetDefault(std::string stateName) {
    default_ = std::move(stateName);
    Resolve();
    return *this;
}

AnimatorController& AnimatorController::OnInteger(std::string parameter, int value, std::string to,
                                                  std::vector<std::string> from) {
    AnimatorTransition t;
    t.condition.kind = AnimatorCondition::Kind::IntegerEquals;
    t.condition.parameter = std::move(parameter);
    t.condition.value = value;
    t.to = std::move(to);
    t.from = std::move(from);
    transitions_.push_back(std::move(t));
    Resolve();
    return *this;
}

AnimatorController& AnimatorController::OnTrigger(std::string trigger, std::string to,
                                                  std::vector<std::string> from) {
    AnimatorTransition t;
    t.condition.kind = AnimatorCondition::Kind::Trigger;
    t.condition.parameter = std::move(trigger);
    t.to = std::move(to);
    t.from = std::move(from);
    transitions_.push_back(std::move(t));
    Resolve();
    return *this;
}

// Where two states share a name the first one wins, so the later one cannot be reached by name.
int AnimatorController::StateIndex(const std::string& stateName) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == stateName)
            return int(i);
    }
    return -1;
}

void AnimatorController::Resolve() {
    defaultIndex_ = StateIndex(default_);
    for (AnimatorTransition& t : transitions_) {
        t.toIndex = StateIndex(t.to);
        // Resolve runs after every addition; without clearing, the indices would pile up.
        t.fromIndices.clear();
        for (const std::string& name : t.from) {
            int index = StateIndex(name);
            // An unknown source is dropped here but stays in `from`. With from = {"Hit"} and no
            // such state, `from` is not empty and fromIndices is, so LeavesFrom is false for every
            // state instead of true.
            if (index >= 0)
                t.fromIndices.push_back(index);
        }
    }
}

std::vector<std::string> AnimatorController::Problems() const {
    std::vector<std::string> out;
    if (states_.empty())
        out.push_back("controller has no states");
    else if (DefaultState() < 0)
        out.push_back("default state \"" + default_ + "\" does not exist");
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // Looks only at earlier states, so each clashing pair is reported once.
        for (std::size_t j = 0; j < i; ++j) {
            if (states_[j].name == states_[i].name)
                out.push_back("state \"" + states_[i].name + "\" appears twice");
        }
        if (states_[i].exitToDefault && states_[i].loop) {
            out.push_back("state \"" + states_[i].name +
                          "\" loops, so it never ends to return to the default");
        }
    }
    for (const auto& t : transitions_) {
        if (StateIndex(t.to) < 0)
            out.push_back("transition on \"" + t.condition.parameter + "\" leads to unknown state \"" + t.to +
                          "\"");
        for (const auto& f : t.from) {
            if (StateIndex(f) < 0)
                out.push_back("transition on \"" + t.condition.parameter + "\" leaves from unknown state \"" +
                              f + "\"");
        }
    }
    return out;
}

}  // namespace dh
