/*
 * Runs one action button of a battle: a press is checked, carried out and followed by a reload.
 * Start finds both fighters and registers AttackButtonClicked, which chooses the action by
 * SkillJob and clears isReloaded; CountDownAnimation drains the reload picture and sets the flag
 * again. For skills and heals, CountDownManaAvailable runs alongside and keeps the price and the
 * no-mana picture in step with the player's mana.
 */
#include "game/battle/AttackButton.h"

#include <optional>
#include <string>

#include "game/battle/BattleHint.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillsManager.h"
#include "platform/core/Action.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
constexpr Color kPricePaid{0.984f, 0.969f, 0.937f, 1};
constexpr Color kPriceShort{0.910f, 0.267f, 0.227f, 1};
}  // namespace

void AttackButton::Start() {
    Scene& scene = *GetScene();
    PC = scene.Find<PlayerController>();
    EC = scene.Find<EnemyController>();
    ThatButton = GetObject().Get<Button>();
    Object* skillManager = scene.FindTagged("PlayerSM");
    PlayerSkillManager = skillManager ? skillManager->Get<SkillsManager>() : nullptr;
    if (OnStartAttack) {
        isReloaded = true;
        SetReloadFill(0);
    } else {
        SetReloadFill(1);
        isReloaded = false;
        StartSequence(CountDownAnimation(ButtonReloadTime));
    }
    if (ThatButton)
        ThatButton->AddListener(Action::Bind(this, &AttackButton::AttackButtonClicked));
    // A plain attack has no mana price, so it needs no watcher.
    if (SkillJob == "skill" || SkillJob == "heal") {
        if (NoManaSkillImage)
            NoManaSkillImage->SetActive(false);
        StartSequence(CountDownManaAvailable());
    }
}

void AttackButton::AttackButtonClicked() {
    // The recorder is asked before the checks below, so it also hears of presses they turn away,
    // and its refusal drops the press entirely.
    if (BattleRecorder* recorder = GetScene()->Find<BattleRecorder>(true)) {
        if (!recorder->Pressed(*this))
            return;
    }
    if (!isReloaded || !PC || !EC || PC->PlayerHealth <= 0 || EC->PlayerHealth <= 0)
        return;
    if (SkillJob == "attack") {
        isReloaded = false;
        PC->Attack();
    } else if (SkillJob == "heal") {
        // The fighter's heal rule decides, and pays, or the press is refused with no reload.
        if (!PC->Heal()) {
            // The reason is read right after the refused heal. A refusal for any other reason
            // shows no hint, and the button stays loaded.
            if (PC->HealRefused() == HealRefusal::FullHealth)
                Hint("7_battle_full_health");
            else if (PC->HealRefused() == HealRefusal::NotEnoughMana)
                Hint("7_battle_not_enough_mana");
            return;
        }
        isReloaded = false;
    } else if (SkillJob == "skill") {
        // Mana equal to the price is enough: at a price of 30, a player with 29 gets the hint and
        // one with 30 goes on.
        if (PC->PlayerMana < SkillManaPrice) {
            Hint("7_battle_not_enough_mana");
            return;
        }
        isReloaded = false;
        PC->Skill();
        if (PlayerSkillManager)
            PlayerSkillManager->SpawnSkill(SkillKeyCode, "player");
        PC->MinusManaValue(SkillManaPrice);
    } else {
        return;
    }
    // Refused presses and unknown jobs have returned by now, so only a press that acted costs a
    // reload.
    PC->ForAnimationEnd();
    StartSequence(CountDownAnimation(ButtonReloadTime));
}

Sequence AttackButton::CountDownAnimation(float time) {
    float remaining = time;
    // Each frame after the one it starts in counts its own length: the countdown that starts with
    // the battle must not count the frame of the screen before it, whose length is anyone's.
    while (remaining > 0) {
        // With a reload of 2 seconds, 0.5 seconds counted leaves 1.5 / 2 = 0.75 of the picture
        // filled. The loop runs only for a positive time, so the division is never by zero.
        SetReloadFill(remaining / time);
        co_await NextFrame();
        remaining -= Time::DeltaTime();
    }
    // The last frame usually carries the remainder below zero, so the picture is set to exactly
    // empty here.
    SetReloadFill(0);
    isReloaded = true;
}

Sequence AttackButton::CountDownManaAvailable() {
    const bool heal = SkillJob == "heal";  // the job is authored and fixed once the button starts
    // The price shown, so that its text is made only when it changes, not every frame.
    std::optional<int> shownPrice;
    while (true) {
        if (PC) {
            // The heal price is read from the fighter every frame, so a change during the battle
            // shows up in both the text and the colour.
            int price = heal ? PC->HealManaPrice : SkillManaPrice;
            bool lacksMana = PC->PlayerMana < price;
            // The picture is switched only when its own state differs from what is needed, not
            // every frame.
            if (NoManaSkillImage && NoManaSkillImage->ActiveSelf() != lacksMana)
                NoManaSkillImage->SetActive(lacksMana);
            if (PriceText) {
                // The optional starts empty and so differs from any price, which makes the first
                // pass check the text even for a price of 0.
                if (shownPrice != price) {
                    shownPrice = price;
                    std::string shown = std::to_string(price);
                    if (PriceText->text != shown)
                        PriceText->text = shown;
                }
                PriceText->color = lacksMana ? kPriceShort : kPricePaid;
            }
        }
        co_await NextFrame();
    }
}

void AttackButton::Hint(const char* key) {
    if (BattleHint* hint = GetScene()->Find<BattleHint>())
        hint->Show(key);
}

void AttackButton::SetReloadFill(float fill) {
    if (ReloadImage)
        ReloadImage->fillAmount = fill;
}

// The fighters, the button widget and the skills manager are not listed, because Start looks them
// up itself.
void AttackButton::RemapReferences(const ReferenceMap& map) {
    map.Remap(ReloadImage);
    map.Remap(NoManaSkillImage);
    map.Remap(PriceText);
}

}  // namespace dh
