#pragma once
// Writes an AnimationClip in a few lines of code. Each call adds one track (on the animated
// object, or on a child given by path) or one event; Build() sorts the keys and sets the clip's
// length to the given duration or, when that is shorter, to its last key or event.
//
//     auto lunge = ClipBuilder("lunge", 0.45f)
//                      .Position({{0, {0, 0}}, {0.15f, {80, 0}}, {0.45f, {0, 0}}})
//                      .Tint("Body", {{0, Color::White()}, {0.1f, {1, 0.4f, 0.4f}}, {0.3f, Color::White()}})
//                      .Event(0.45f, "ForAnimationEnd")
//                      .Build();
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"

namespace dh {

class ClipBuilder {
public:
    explicit ClipBuilder(std::string name = "", float duration = 0);

    ClipBuilder& Position(std::initializer_list<Keyframe<Vec3>> keys) { return Position("", keys); }
    ClipBuilder& Position(std::string path, std::initializer_list<Keyframe<Vec3>> keys);
    ClipBuilder& Scale(std::initializer_list<Keyframe<Vec3>> keys) { return Scale("", keys); }
    ClipBuilder& Scale(std::string path, std::initializer_list<Keyframe<Vec3>> keys);
    // Uniform scale: each key's factor applies to x, y and z.
    ClipBuilder& UniformScale(std::initializer_list<Keyframe<float>> keys) { return UniformScale("", keys); }
    ClipBuilder& UniformScale(std::string path, std::initializer_list<Keyframe<float>> keys);
    ClipBuilder& Rotation(std::initializer_list<Keyframe<float>> keys) { return Rotation("", keys); }
    ClipBuilder& Rotation(std::string path, std::initializer_list<Keyframe<float>> keys);
    ClipBuilder& Tint(std::initializer_list<Keyframe<Color>> keys) { return Tint("", keys); }
    ClipBuilder& Tint(std::string path, std::initializer_list<Keyframe<Color>> keys);
    // Only the alpha of the tint moves; the colour is `base`.
    ClipBuilder& Fade(std::string path, Color base, std::initializer_list<Keyframe<float>> alphaKeys);
    ClipBuilder& Active(std::string path, std::initializer_list<Keyframe<bool>> keys);
    ClipBuilder& Volume(std::initializer_list<Keyframe<float>> keys) { return Volume("", keys); }
    ClipBuilder& Volume(std::string path, std::initializer_list<Keyframe<float>> keys);
    ClipBuilder& Event(float time, Action action);
    ClipBuilder& Event(float time, std::string handlerName);

    // The clip as it stands; the builder can go on to make variants.
    std::shared_ptr<const AnimationClip> Build() const;
    AnimationClip BuildValue() const;

private:
    AnimationClip clip_;
};

}  // namespace dh
