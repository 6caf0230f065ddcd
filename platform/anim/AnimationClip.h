#pragma once
// A short authored animation: tracks of keyframes, each moving one property of the animated
// object or of a child named by path, plus events that call a handler at a point in time. Values
// between keys are interpolated linearly (the active flag steps); before the first key a track
// holds its first value, after the last key its last value. Offsets apply to the rest pose the
// animator captured: position is added, scale multiplied, rotation added; tint, active and
// volume are written as they are.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/Vec.h"

namespace dh {

// What a track moves on its target object.
enum class AnimatedProperty {
    Position,  // Vec3 added to the rest localPosition
    Scale,     // Vec3 multiplied into the rest localScale
    Rotation,  // degrees added to the rest localRotation
    Tint,      // Color written to the `color` of the object's Image or SpriteRenderer
    Active,    // the object's own active flag
    Volume,    // float written to the `volume` of the object's AudioSource
};

const char* AnimatedPropertyName(AnimatedProperty property);

template <class T>
struct Keyframe {
    float time = 0;
    T value{};
};

// Keys sorted by time; `path` names the target below the animated object ("" is the object
// itself, "Body/Glow" a grandchild).
template <class T>
struct Track {
    std::string path;
    std::vector<Keyframe<T>> keys;

    T Sample(float time) const;
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// At `time` the animator calls `action` if set, else the handler it holds under `name`. Events
// made in code bind an Action; events read from content files name their handler.
struct AnimationEvent {
    float time = 0;
    std::string name;
    Action action;
};

struct AnimationClip {
    std::string name;
    float duration = 0;
    std::vector<Track<Vec3>> position;
    std::vector<Track<Vec3>> scale;
    std::vector<Track<float>> rotation;
    std::vector<Track<Color>> tint;
    std::vector<Track<bool>> active;
    std::vector<Track<float>> volume;
    std::vector<AnimationEvent> events;  // sorted by time

    // True when some track of that property targets `path`.
    bool Animates(AnimatedProperty property, const std::string& path) const;
    // Sorts keys and events by time and extends `duration` to the last key or event.
    void Normalise();
};

inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline bool Lerp(bool a, bool, float) {
    return a;
}

template <class T>
T Track<T>::Sample(float time) const {
    const std::size_t n = keys.size();
    if (n == 0)
        return T{};
    const Keyframe<T>* k = keys.data();
    if (time <= k[0].time)
        return k[0].value;
    if (time >= k[n - 1].time)
        return k[n - 1].value;
    // The last key lies after `time`, so the walk stops before it runs off the end.
    std::size_t hi = 1;
    while (k[hi].time <= time)
        ++hi;
    const Keyframe<T>& a = k[hi - 1];
    const Keyframe<T>& b = k[hi];
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    return Lerp(a.value, b.value, t);
}

}  // namespace dh
