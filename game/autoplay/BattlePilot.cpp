/*
 * Start resolves the buttons and the health bar once; from then on Update asks Pick for the best
 * ready button and presses its widget. Choose gives the same answer without pressing.
 */
#include "game/autoplay/BattlePilot.h"

#include "game/battle/AttackButton.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace dh {

BattlePilot::Choice BattlePilot::Find(Scene& scene, const std::string& name) const {
    Choice choice;
    if (Object* o = scene.FindObject(name)) {
        choice.action = o->Get<AttackButton>();
        choice.widget = o->Get<Button>();
    }
    return choice;
}

void BattlePilot::Start() {
    Scene& scene = *GetScene();
    attack_ = Find(scene, AttackButtonName);
    heal_ = Find(scene, HealButtonName);
    skills_.clear();
    for (const std::string& name : SkillButtonNames) {
        Choice skill = Find(scene, name);
        // A missing skill button is left out, and the rest keep their order of preference.
        if (skill.action)
            skills_.push_back(skill);
    }
    Object* bar = scene.FindTagged(HealthBarName);
    healthBar_ = bar ? bar->Get<Image>() : nullptr;
}

bool BattlePilot::Ready(const Choice& choice) const {
    const AttackButton* button = choice.action;
    if (!button || !button->isReloaded)
        return false;
    // Affordability is read from the no-mana overlay, not from the fighter's mana.
    if (button->NoManaSkillImage && button->NoManaSkillImage->ActiveInHierarchy())
        return false;
    return choice.widget && choice.widget->IsInteractable();
}

const BattlePilot::Choice* BattlePilot::Pick() const {
    // Without a bar the fill counts as 1, so at the default HealBelow of 0.4 the pilot does not
    // heal. At a fill of 0.35 it heals if it can, else falls through to the skills.
    float health = healthBar_ ? healthBar_->ShownFill() : 1.0f;
    if (health < HealBelow && Ready(heal_))
        return &heal_;
    for (const Choice& skill : skills_) {
        if (Ready(skill))
            return &skill;
    }
    if (Ready(attack_))
        return &attack_;
    return nullptr;
}

AttackButton* BattlePilot::Choose() const {
    const Choice* pick = Pick();
    return pick ? pick->action : nullptr;
}

void BattlePilot::Update() {
    // The tiny margin keeps rounding in the clock from delaying a due press by a frame.
    if (Time::Now() + 1e-9 < nextPressAt_)
        return;
    if (const Choice* pick = Pick()) {
        if (pick->widget && pick->widget->Press())
            ++presses_;
        nextPressAt_ = Time::Now() + ReactionTime;
    }
}

}  // namespace dh
