#pragma once
// One skill of content/skills.json: its timings, damage, reload, price, how its effect moves on
// screen and the particle bursts it throws where it lands.
#include <string>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

struct SkillParticlesDefinition {
    std::string sprite;  // picture name; empty for soft round dots
    int count = 20;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float speedMin = 1.5f;
    float speedMax = 4;
    float gravity = 4;
    float lifetime = 0.8f;
    float startSize = 0.3f;
    float endSize = 0.05f;
    float direction = 90;
    float spread = 360;
    Vec2 at{3.2f, 0};  // where the burst appears on the player's side; mirrored for the opponent
};

struct SkillDefinition {
    // The motions a skill's effect picture can make between caster and target.
    enum class Motion { Projectile, Fall, Rise, Burst, Sweep };

    std::string key;  // "skill_fireball": also its icon picture and animation trigger
    int line = 0;
    float waitToPlay = 0;
    float waitToHit = 0;
    float particlesTime = 0;
    float cameraShake = 0;
    int damageMin = 0;
    int damageMax = 0;  // exclusive
    int reload = 0;     // whole seconds
    int manaPrice = 0;
    Motion motion = Motion::Projectile;
    std::vector<SkillParticlesDefinition> particles;

    // "skill_fireball" -> "fx_fireball", the picture that flies.
    std::string EffectPicture() const {
        const std::string prefix = "skill_";
        return "fx_" + (key.rfind(prefix, 0) == 0 ? key.substr(prefix.size()) : key);
    }
};

}  // namespace dh
