/*
 * Collects tracks and events in one clip, in the order of the calls, and hands out normalised
 * copies of it. Each track call appends a new track, even for a path that already has one, and
 * does not merge keys.
 */
#include "platform/anim/ClipBuilder.h"

#include <utility>

namespace dh {

namespace {
template <class T>
void AddTrack(std::vector<Track<T>>& tracks, std::string path, std::initializer_list<Keyframe<T>> keys) {
    Track<T> track;
    track.path = std::move(path);
    // The elements of an initializer_list are const, so the keys are copied, not moved.
    track.keys.assign(keys.begin(), keys.end());
    tracks.push_back(std::move(track));
}
}  // namespace

ClipBuilder::ClipBuilder(std::string name, float duration) {
    clip_.name = std::move(name);
    clip_.duration = duration;
}

ClipBuilder& ClipBuilder::Position(std::string path, std::initializer_list<Keyframe<Vec3>> keys) {
    AddTrack(clip_.position, std::move(path), keys);
    return *this;
}

ClipBuilder& ClipBuilder::Scale(std::string path, std::initializer_list<Keyframe<Vec3>> keys) {
    AddTrack(clip_.scale, std::move(path), keys);
    return *this;
}

// Spreads each factor over the three axes: the key {0.1, 2} becomes {0.1, {2, 2, 2}}. The result
// joins the same list that Scale fills.
ClipBuilder& ClipBuilder::UniformScale(std::string path, std::initializer_list<Keyframe<float>> keys) {
    Track<Vec3> track;
    track.path = std::move(path);
    for (const auto& k : keys)
        track.keys.push_back({k.time, {k.value, k.value, k.value}});
    clip_.scale.push_back(std::move(track));
    return *this;
}

ClipBuilder& ClipBuilder::Rotation(std::string path, std::initializer_list<Keyframe<float>> keys) {
    AddTrack(clip_.rotation, std::move(path), keys);
    return *this;
}

ClipBuilder& ClipBuilder::Tint(std::string path, std::initializer_list<Keyframe<Color>> keys) {
    AddTrack(clip_.tint, std::move(path), keys);
    return *this;
}

// Writes a full tint track, taking red, green and blue from `base` and ignoring its alpha. With
// base (1, 0.4, 0.4), the key {0.3, 0} becomes (1, 0.4, 0.4, 0) at 0.3 s.
ClipBuilder& ClipBuilder::Fade(std::string path, Color base,
                               std::initializer_list<Keyframe<float>> alphaKeys) {
    Track<Color> track;
    track.path = std::move(path);
    for (const auto& k : alphaKeys)
        track.keys.push_back({k.time, {base.r, base.g, base.b, k.value}});
    clip_.tint.push_back(std::move(track));
    return *this;
}

ClipBuilder& ClipBuilder::Active(std::string path, std::initializer_list<Keyframe<bool>> keys) {
    AddTrack(clip_.active, std::move(path), keys);
    return *this;
}

ClipBuilder& ClipBuilder::Volume(std::string path, std::initializer_list<Keyframe<float>> keys) {
    AddTrack(clip_.volume, std::move(path), keys);
    return *this;
}

// The event carries its own action, so its handler name stays empty.
ClipBuilder& ClipBuilder::Event(float time, Action action) {
    clip_.events.push_back({time, "", std::move(action)});
    return *this;
}

// Carries only a name and an empty action; the handler is supplied by the animator that plays the
// clip.
ClipBuilder& ClipBuilder::Event(float time, std::string handlerName) {
    clip_.events.push_back({time, std::move(handlerName), Action()});
    return *this;
}

AnimationClip ClipBuilder::BuildValue() const {
    AnimationClip clip = clip_;
    // Works on the copy, so clip_ keeps its keys and duration as given and more calls can follow.
    clip.Normalise();
    return clip;
}

std::shared_ptr<const AnimationClip> ClipBuilder::Build() const {
    return std::make_shared<const AnimationClip>(BuildValue());
}

}  // namespace dh
