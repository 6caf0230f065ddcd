/*
 * Puts a clip's keys and events into the time order that playback relies on, and answers whether a
 * clip moves a given property of a given path. Track::Sample and Track::EndTime take that order
 * for granted, so Normalise has to run after keys are added and before the clip is sampled.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <utility>

namespace dh {

const char* AnimatedPropertyName(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position:
            return "position";
        case AnimatedProperty::Scale:
            return "scale";
        case AnimatedProperty::Rotation:
            return "rotation";
        case AnimatedProperty::Tint:
            return "tint";
        case AnimatedProperty::Active:
            return "active";
        case AnimatedProperty::Volume:
            return "volume";
    }
    return "?";
}

namespace {

template <class T>
bool AnyOn(const std::vector<Track<T>>& tracks, const std::string& path) {
    return std::any_of(tracks.begin(), tracks.end(), [&](const Track<T>& t) { return t.path == path; });
}

template <class T>
void SortKeys(std::vector<Track<T>>& tracks, float& end) {
    for (auto& t : tracks) {
        // Stable, so keys with equal times keep their authored order and can form a jump: between
        // keys at 0 and 2, the second of two keys at 1 is the one sampled at exactly 1.
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const Keyframe<T>& a, const Keyframe<T>& b) { return a.time < b.time; });
        end = std::max(end, t.EndTime());
    }
}

}  // namespace

bool AnimationClip::Animates(AnimatedProperty property, const std::string& path) const {
    switch (property) {
        case AnimatedProperty::Position:
            return AnyOn(position, path);
        case AnimatedProperty::Scale:
            return AnyOn(scale, path);
        case AnimatedProperty::Rotation:
            return AnyOn(rotation, path);
        case AnimatedProperty::Tint:
            return AnyOn(tint, path);
        case AnimatedProperty::Active:
            return AnyOn(active, path);
        case AnimatedProperty::Volume:
            return AnyOn(volume, path);
    }
    return false;
}

// Only ever lengthens the clip: a duration of 0.4 with a last key at 0.6 becomes 0.6, while a
// duration of 1 stays 1.
void AnimationClip::Normalise() {
    float end = duration;
    SortKeys(position, end);
    SortKeys(scale, end);
    SortKeys(rotation, end);
    SortKeys(tint, end);
    SortKeys(active, end);
    SortKeys(volume, end);
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!events.empty())
        end = std::max(end, events.back().time);
    duration = end;
}

}  // namespace dh
