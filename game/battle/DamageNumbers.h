#pragma once
// Shows each hit's damage as a number that rises from the fighter who took it and fades out, so
// the player sees what every blow and skill did; a heal rises as a green "+N" the same way. The numbers are
// drawn on a canvas over the world, placed where the camera shows the fighter's head when the hit lands.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Object;
class Text;

class DamageNumbers : public Component {
public:
    // The canvas object the numbers are created under.
    Object* Layer = nullptr;
    float RiseSeconds = 0.9f;
    float RisePixels = 60;
    float FontSize = 36;
    // Above the fighter's body position, world units.
    float HeadHeight = 1.5f;
    Color PlayerHitColor{0.910f, 0.267f, 0.227f, 1};
    Color EnemyHitColor{1.0f, 0.824f, 0.247f, 1};
    Color HealColor{0.361f, 0.784f, 0.353f, 1};
    Color ShadowColor{0.114f, 0.106f, 0.165f, 0.9f};

    // A number for `damage` rising from the body at `bodyAt`; `onPlayer` picks its colour.
    void Show(int damage, Vec3 bodyAt, bool onPlayer);
    // A green "+N" for a heal of `healed` rising from the body at `bodyAt`; nothing for 0.
    void ShowHeal(int healed, Vec3 bodyAt);
    int Shown() const { return int(floating_.size()); }

    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void Add(const std::string& shown, Vec3 bodyAt, Color color);

    struct Floating {
        Object* object;
        Text* text;
        Text* shadow;
        Vec2 start;
        float age;
        Color color;
    };
    std::vector<Floating> floating_;
    int shownCount_ = 0;
};

}  // namespace dh
