/*
 * Makes the battle's skill objects in two stages. Prepare does the work that can be shared: per
 * skill it builds the clip, the animator controller and the burst templates, and looks up the
 * pictures. CreateSkillObjects then makes fresh objects for a scene from those prepared entries
 * and can be called repeatedly. The entries point at the definitions given to Prepare, so these
 * must stay in place. The clips address a child named "Fx", the name CreateSkillObjects gives the
 * picture's object.
 */
#include "scenes/content/SkillObjectBuilder.h"

#include <algorithm>

#include "game/battle/SkillPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Scene.h"
#include "platform/core/TemplateStore.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"
#include "scenes/content/BattleStage.h"

namespace dh {

namespace {
// Lower limit for the flight time. Being above 0.06, it also keeps the fade's key times in rising
// order.
constexpr float kShortestFlight = 0.2f;
// How long the picture stays after landing, while it fades out.
constexpr float kLinger = 0.25f;

const Picture* PictureOrNull(const PictureLibrary& pictures, const std::string& name) {
    return pictures.Has(name) ? pictures.Get(name) : nullptr;
}
}  // namespace

SkillObjectBuilder::SkillObjectBuilder(TemplateStore& templates, const PictureLibrary& pictures)
    : templates_(templates), pictures_(pictures) {}

std::shared_ptr<const AnimationClip> SkillObjectBuilder::BuildClip(const SkillDefinition& skill) {
    // The trigger fires at waitToPlay; the picture reaches the target when the damage lands.
    const float flight = std::max(kShortestFlight, skill.waitToHit - skill.waitToPlay);
    const float end = flight + kLinger;
    // -2.0 + 1.8 = -0.2, the height of the target's body centre.
    const float ty = BattleStage::TargetY;
    const float tx = BattleStage::TargetX;
    ClipBuilder clip(skill.key, end);
    clip.Active("Fx", {{0, true}, {end, false}});
    clip.Fade("Fx", Color::White(), {{0, 0.0f}, {0.06f, 1.0f}, {flight, 1.0f}, {end, 0.0f}});
    using M = SkillDefinition::Motion;
    // The positions are laid out for a player's skill, with the target on the right at x 3.3. In
    // each case the key at `flight` is the moment of landing, and the one at `end` lets the
    // picture drift or grow while it fades.
    switch (skill.motion) {
        case M::Projectile:
            clip.Position(
                "Fx",
                {{0, {BattleStage::CasterHandX, ty + 0.3f}}, {flight, {tx, ty}}, {end, {tx + 0.2f, ty}}});
            clip.UniformScale("Fx", {{0, 0.6f}, {flight, 1.1f}, {end, 1.6f}});
            clip.Rotation("Fx", {{0, 0}, {flight, -40}});
            break;
        case M::Fall:
            // The world's top edge is at 3.6. At scale 0.8 the 1.6-unit picture reaches 0.64 below
            // its centre at 4.6, down to 3.96, so it starts out of sight.
            clip.Position("Fx", {{0, {tx + 0.6f, 4.6f}}, {flight, {tx, ty}}, {end, {tx, ty - 0.2f}}});
            clip.UniformScale("Fx", {{0, 0.8f}, {flight, 1.3f}, {end, 1.8f}});
            break;
        case M::Rise:
            clip.Position(
                "Fx",
                {{0, {tx, BattleStage::FeetY - 0.6f}}, {flight, {tx, ty - 0.4f}}, {end, {tx, ty - 0.3f}}});
            // Width and height are scaled apart, so the picture starts flat below the ground line
            // and stretches upwards as it rises.
            clip.Scale("Fx", {{0, {1.2f, 0.3f, 1}}, {flight, {1.2f, 1.4f, 1}}, {end, {1.4f, 1.5f, 1}}});
            break;
        case M::Burst:
            // Both keys are the same point, so the effect is made by growth and rotation alone.
            clip.Position("Fx", {{0, {tx, ty}}, {end, {tx, ty}}});
            clip.UniformScale("Fx", {{0, 0.2f}, {flight, 1.5f}, {end, 2.1f}});
            clip.Rotation("Fx", {{0, 0}, {end, 160}});
            break;
        case M::Sweep:
            clip.Position("Fx", {{0, {BattleStage::CasterHandX, ty - 0.4f}},
                                 {flight, {tx, ty - 0.2f}},
                                 {end, {tx + 0.3f, ty}}});
            clip.UniformScale("Fx", {{0, 0.8f}, {flight, 1.3f}, {end, 1.5f}});
            // 900 degrees are two and a half turns, spread over the whole clip including the fade.
            clip.Rotation("Fx", {{0, 0}, {end, -900}});
            break;
    }
    return clip.Build();
}

// `skills` must outlive the prepared entries and must not be resized, because each entry keeps a
// pointer into it. Burst templates are added to the store on every call, while prepared_ starts
// afresh.
void SkillObjectBuilder::Prepare(const std::vector<SkillDefinition>& skills) {
    prepared_.clear();
    for (const SkillDefinition& skill : skills) {
        Prepared entry;
        entry.skill = &skill;
        auto controller = std::make_shared<AnimatorController>();
        controller->name = skill.key;
        controller->AddState("Idle", nullptr);
        // Played once per trigger, then left for the default state, so the same trigger can start
        // it again. The trigger, the state and the clip all carry the skill's key.
        controller->AddState(skill.key, BuildClip(skill), {.loop = false, .exitToDefault = true});
        controller->OnTrigger(skill.key, skill.key);
        entry.controller = controller;
        entry.icon = PictureOrNull(pictures_, skill.key);
        entry.effectName = skill.EffectPicture();
        entry.effect = PictureOrNull(pictures_, entry.effectName);
        for (std::size_t i = 0; i < skill.particles.size(); ++i) {
            const SkillParticlesDefinition& fx = skill.particles[i];
            // Numbered from 1, as in "skill_fireball_particles_1". The loader refuses duplicate
            // keys, which keeps these names apart.
            Object& burstTemplate = templates_.NewTemplate(skill.key + "_particles_" + std::to_string(i + 1));
            burstTemplate.localPosition = {fx.at.x, fx.at.y, 0};
            ParticleEffect& burst = burstTemplate.Add<ParticleEffect>();
            // An empty name and a picture the library lacks both end as a null sprite.
            burst.sprite = fx.sprite.empty() ? nullptr : PictureOrNull(pictures_, fx.sprite);
            burst.count = fx.count;
            burst.startColor = fx.startColor;
            burst.endColor = fx.endColor;
            burst.speedMin = fx.speedMin;
            burst.speedMax = fx.speedMax;
            burst.gravity = fx.gravity;
            burst.lifetime = fx.lifetime;
            burst.startSize = fx.startSize;
            burst.endSize = fx.endSize;
            burst.direction = fx.direction;
            burst.spread = fx.spread;
            burst.sortingOrder = 50;
            entry.particles.push_back(&burstTemplate);
        }
        prepared_.push_back(std::move(entry));
    }
}

// The result follows the order given to Prepare. Animator controllers and burst templates are
// shared between calls; the objects themselves are new.
std::vector<Object*> SkillObjectBuilder::CreateSkillObjects(Scene& scene, Object& parent) const {
    std::vector<Object*> objects;
    for (const Prepared& entry : prepared_) {
        const SkillDefinition& skill = *entry.skill;
        Object& skillObject = scene.NewObject(skill.key, &parent);
        SkillPlayer& player = skillObject.Add<SkillPlayer>();
        player.CameraShakeDuration = skill.cameraShake;
        player.SkillKeyCode = skill.key;
        player.WaitToPlaySkillTime = skill.waitToPlay;
        player.WaitToHitDamage = skill.waitToHit;
        player.SkillDamageMax = skill.damageMax;
        player.SkillDamageMin = skill.damageMin;
        // If the picture was missing during Prepare, the library is asked again, so art added
        // since then is picked up. The effect picture below is handled the same way.
        player.SkillIconImage = entry.icon ? entry.icon : PictureOrNull(pictures_, skill.key);
        player.SkillReloadTime = skill.reload;
        player.SkillManaPrice = skill.manaPrice;
        player.SkillParticles = entry.particles;
        player.ParticlesSpawnTime = skill.particlesTime;
        skillObject.Add<Animator>(entry.controller);
        Object& fx = skillObject.AddChild("Fx");
        SpriteRenderer& sprite = fx.Add<SpriteRenderer>();
        sprite.sprite = entry.effect ? entry.effect : PictureOrNull(pictures_, entry.effectName);
        sprite.size = {1.6f, 1.6f};
        sprite.sortingOrder = 40;
        // Hidden until the clip's Active track switches it on at time 0; the same track switches
        // it off at the end.
        fx.SetActive(false);
        objects.push_back(&skillObject);
    }
    return objects;
}

}  // namespace dh
