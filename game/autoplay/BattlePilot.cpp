/*
 * Plays the player's side of a battle by pressing the on-screen buttons. Start looks up the
 * buttons and the health bar once, and Update then works frame by frame. Normally Pick names the
 * best ready button and a fixed pause follows the press; with Human set, UpdateAsHuman waits out a
 * random reaction and PickAsHuman then looks with chances of overlooking things. Both rely on
 * Ready and press through the widget, so a press takes the same way as a player's.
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
        // Names without an action button in this scene are left out; the others keep their order,
        // which is the order of preference.
        Choice skill = Find(scene, name);
        if (skill.action)
            skills_.push_back(skill);
    }
    Object* bar = scene.FindTagged(HealthBarName);
    healthBar_ = bar ? bar->Get<Image>() : nullptr;
    // Its own generator, seeded from the game's, so that a run with a seed is repeatable while
    // the pilot's draws every frame do not shift what the opponent draws.
    rng_.Seed(std::uint64_t(Random::Range(0, 1 << 30)));
    reactAt_ = -1;
}

bool BattlePilot::Ready(const Choice& choice) const {
    const AttackButton* button = choice.action;
    if (!button || !button->isReloaded)
        return false;
    // This is the picture AttackButton shows while mana is short, so affordability is read from
    // the screen and not from the mana value.
    if (button->NoManaSkillImage && button->NoManaSkillImage->ActiveInHierarchy())
        return false;
    return choice.widget && choice.widget->IsInteractable();
}

const BattlePilot::Choice* BattlePilot::Pick() const {
    float health = healthBar_ ? healthBar_->ShownFill() : 1.0f;
    // At a fill of 0.7 the masher wants to heal, while the ordinary pilot with HealBelow at 0.4
    // does not. Without a health bar the fill counts as full and neither does.
    bool wantsHeal = Masher ? health < 1.0f : health < HealBelow;
    if (wantsHeal && Ready(heal_))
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

const BattlePilot::Choice* BattlePilot::PickAsHuman() {
    auto seen = [&](const Choice& choice) {
        // A number is drawn only for a ready button. With a miss chance of 0.15, a draw of 0.10
        // overlooks it and 0.15 or more sees it.
        return Ready(choice) && rng_.Range(0.0f, 1.0f) >= HumanMissChance;
    };
    float health = healthBar_ ? healthBar_->ShownFill() : 1.0f;
    if (health < HealBelow && rng_.Range(0.0f, 1.0f) < HumanNoticeChance && seen(heal_))
        return &heal_;
    for (const Choice& skill : skills_) {
        if (seen(skill))
            return &skill;
    }
    if (seen(attack_))
        return &attack_;
    return nullptr;
}

void BattlePilot::UpdateAsHuman() {
    double now = Time::Now();
    if (reactAt_ < 0) {
        // A person starts reacting once something they would press is ready, not before.
        float health = healthBar_ ? healthBar_->ShownFill() : 1.0f;
        bool anyReady = Ready(attack_) || (health < HealBelow && Ready(heal_));
        for (const Choice& skill : skills_)
            anyReady = anyReady || Ready(skill);
        if (anyReady)
            reactAt_ = now + rng_.Range(HumanReactionMin, HumanReactionMax);
        return;
    }
    // The tiny tolerance keeps rounding in the summed times from putting off a look that is due in
    // this frame.
    if (now + 1e-9 < reactAt_)
        return;
    // Whether or not the look finds something to press, the next one needs a reaction of its own.
    reactAt_ = -1;
    if (const Choice* pick = PickAsHuman()) {
        if (pick->widget && pick->widget->Press())
            ++presses_;
    }
}

void BattlePilot::Update() {
    if (Human) {
        UpdateAsHuman();
        return;
    }
    if (Time::Now() + 1e-9 < nextPressAt_)
        return;
    if (const Choice* pick = Pick()) {
        if (pick->widget && pick->widget->Press())
            ++presses_;
        // The pause follows a refused press too, but when nothing was ready the next frame looks
        // again at once.
        nextPressAt_ = Time::Now() + ReactionTime;
    }
}

}  // namespace dh
