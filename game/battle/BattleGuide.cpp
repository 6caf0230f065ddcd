/*
 * Shows the guide notes at most once for a store. Update first waits for the countdown to end,
 * then decides a single time whether to show them; after that it only runs down the remaining time
 * and hides them.
 */
#include "game/battle/BattleGuide.h"

#include "game/battle/BattleCountdown.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/SavedData.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void BattleGuide::Start() {
    ShowNotes(false);
}

void BattleGuide::ShowNotes(bool shown) {
    const bool touch = Runtime::Current().TouchInput() && TouchNotes;
    if (Notes)
        Notes->SetActive(shown && !touch);
    if (TouchNotes)
        TouchNotes->SetActive(shown && touch);
}

void BattleGuide::Update() {
    Scene& scene = *GetScene();
    if (!decided_) {
        const BattleCountdown* countdown = scene.Find<BattleCountdown>();
        // A scene without a countdown does not wait: the decision falls on the first update.
        if (countdown && countdown->Counting())
            return;
        decided_ = true;
        PreferenceStore& store = Runtime::Current().Prefs();
        if (store.ReadInt(saved::kBattleGuideSeen) != 0)
            return;
        // Marked as seen before the notes appear, so a battle left halfway through them still
        // counts.
        store.WriteInt(saved::kBattleGuideSeen, 1);
        left_ = ShowSeconds;
        ShowNotes(true);
        return;
    }
    if (left_ <= 0)
        return;
    left_ -= Time::DeltaTime();
    // The notes go with their time, or with the battle's end under the outcome window.
    const PlayerController* player = scene.Find<PlayerController>();
    const EnemyController* enemy = scene.Find<EnemyController>();
    // A missing fighter counts as a finished battle, so the notes cannot outlast either side.
    bool over = !player || !enemy || player->PlayerHealth <= 0 || enemy->PlayerHealth <= 0;
    if (left_ <= 0 || over) {
        left_ = 0;
        ShowNotes(false);
    }
}

void BattleGuide::RemapReferences(const ReferenceMap& map) {
    map.Remap(Notes);
    map.Remap(TouchNotes);
}

}  // namespace dh
