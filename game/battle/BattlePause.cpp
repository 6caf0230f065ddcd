#include "game/battle/BattlePause.h"

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

void BattlePause::Start() {
    if (PauseWindow)
        PauseWindow->SetActive(false);
}

bool BattlePause::BattleOver() const {
    const Scene& scene = *GetScene();
    const PlayerController* player = scene.Find<PlayerController>();
    const EnemyController* enemy = scene.Find<EnemyController>();
    return !player || !enemy || player->PlayerHealth <= 0 || enemy->PlayerHealth <= 0;
}

void BattlePause::Pause() {
    if (paused_ || BattleOver())
        return;
    paused_ = true;
    if (PauseWindow)
        PauseWindow->SetActive(true);
    Runtime::Current().Clock().SetScale(0);
}

void BattlePause::Resume() {
    if (!paused_)
        return;
    paused_ = false;
    if (PauseWindow)
        PauseWindow->SetActive(false);
    Runtime::Current().Clock().SetScale(1);
}

void BattlePause::Leave() {
    // Game time stays still until the map opens (the switch sets it going again), so that no
    // blow lands and no death is written on the way out.
    Runtime::Current().Scenes().LoadScene("LevelMap");
}

void BattlePause::Update() {
    // A window that lost its focus or was hidden comes back to the pause window, not to a
    // battle that goes on at once.
    if (Runtime::Current().WindowPaused())
        Pause();
}

void BattlePause::RemapReferences(const ReferenceMap& map) {
    map.Remap(PauseWindow);
}

}  // namespace dh
