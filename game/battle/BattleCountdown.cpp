/*
 * Holds the battle shut for a short count and then opens it. Start disables the action buttons and
 * runs Count, a sequence that shows each number through Say and, at its end, frees the buttons and
 * tells the opponent to begin. Update only animates the text that Say put up, so the pace of the
 * fight rests on Count alone. Counting stays true until the final word, and the battle guide polls
 * it.
 */
#include "game/battle/BattleCountdown.h"

#include <algorithm>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/common/ThatLanguage.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
// A number starts this much larger and settles to its size within kPopSeconds.
constexpr float kPopScale = 1.6f;
constexpr float kPopSeconds = 0.25f;
}  // namespace

void BattleCountdown::Start() {
    HoldButtons(true);
    if (CountText)
        CountText->GetObject().SetActive(false);
    StartSequence(Count());
}

// Remembers only buttons that were interactable when the hold began, so releasing it never enables
// one that something else had switched off.
void BattleCountdown::HoldButtons(bool held) {
    if (held) {
        held_.clear();
        for (AttackButton* action : GetScene()->FindAll<AttackButton>()) {
            Button* button = action->GetObject().Get<Button>();
            if (button && button->interactable) {
                button->interactable = false;
                held_.push_back(&action->GetObject());
            }
        }
        return;
    }
    for (Object* o : held_) {
        if (Button* button = o->Get<Button>())
            button->interactable = true;
    }
    held_.clear();
}

void BattleCountdown::Say(const std::string& shown) {
    if (!CountText)
        return;
    CountText->text = shown;
    CountText->GetObject().SetActive(true);
    shownFor_ = 0;
}

Sequence BattleCountdown::Count() {
    // When "Fight!" comes decides the battle (the buttons and the opponent start then): counted
    // in the battle's frames, as its other waits are.
    co_await BattleWait(StartDelay);
    // With the default times this is 27 frames of delay and three waits of 45, so the fight opens
    // after 162 battle frames, or 2.7 seconds.
    for (int n = 3; n >= 1; --n) {
        Say(std::to_string(n));
        co_await BattleWait(StepSeconds);
    }
    std::string fight;
    if (const ThatLanguage* language = ThatLanguage::InScene(*GetScene()))
        fight = language->FindTranslateByKey(FightKey);
    Say(fight.empty() ? FightKey : fight);
    counting_ = false;
    HoldButtons(false);
    if (EnemyController* enemy = GetScene()->Find<EnemyController>())
        enemy->BeginFighting();
    // Plain seconds are enough here: the fight is already open, and this wait only decides when
    // the word disappears.
    co_await WaitSeconds(FightSeconds);
    if (CountText)
        CountText->GetObject().SetActive(false);
}

void BattleCountdown::Update() {
    if (!CountText || !CountText->GetObject().ActiveSelf())
        return;
    shownFor_ += Time::DeltaTime();
    float t = std::min(1.0f, shownFor_ / kPopSeconds);
    // Eases out: the scale is 1.6 at first, 1.15 halfway through the pop and 1 from its end on.
    float scale = kPopScale + (1 - kPopScale) * (1 - (1 - t) * (1 - t));
    CountText->GetObject().localScale = {scale, scale, 1};
}

void BattleCountdown::RemapReferences(const ReferenceMap& map) {
    map.Remap(CountText);
    map.Remap(held_);
}

}  // namespace dh
