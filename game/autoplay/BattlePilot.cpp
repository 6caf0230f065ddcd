#include "game/autoplay/BattlePilot.h"

#include "game/battle/AttackButton.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace dh {

namespace {
AttackButton* ButtonNamed(Scene& scene, const std::string& name) {
    Object* o = scene.FindObject(name);
    return o ? o->Get<AttackButton>() : nullptr;
}
}  // namespace

void BattlePilot::Start() {
    Scene& scene = *GetScene();
    attack_ = ButtonNamed(scene, AttackButtonName);
    heal_ = ButtonNamed(scene, HealButtonName);
    skills_.clear();
    for (const std::string& name : SkillButtonNames) {
        if (AttackButton* b = ButtonNamed(scene, name)) skills_.push_back(b);
    }
    Object* bar = scene.FindTagged(HealthBarName);
    healthBar_ = bar ? bar->Get<Image>() : nullptr;
}

bool BattlePilot::Ready(const AttackButton* button) const {
    if (!button || !button->isReloaded) return false;
    if (button->NoManaSkillImage && button->NoManaSkillImage->ActiveInHierarchy()) return false;
    const Button* widget = button->GetObject().Get<Button>();
    return widget && widget->IsInteractable();
}

AttackButton* BattlePilot::Choose() const {
    float health = healthBar_ ? healthBar_->ShownFill() : 1.0f;
    if (health < HealBelow && Ready(heal_)) return heal_;
    for (AttackButton* skill : skills_) {
        if (Ready(skill)) return skill;
    }
    if (Ready(attack_)) return attack_;
    return nullptr;
}

void BattlePilot::Press(AttackButton* button) {
    if (Button* widget = button->GetObject().Get<Button>()) {
        if (widget->Press()) ++presses_;
    }
}

void BattlePilot::Update() {
    if (Time::Now() + 1e-9 < nextPressAt_) return;
    if (AttackButton* choice = Choose()) {
        Press(choice);
        nextPressAt_ = Time::Now() + ReactionTime;
    }
}

}  // namespace dh
