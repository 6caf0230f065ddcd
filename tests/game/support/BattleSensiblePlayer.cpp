#include "game/support/BattleSensiblePlayer.h"

#include "game/battle/AttackButton.h"
#include "game/battle/DataBox.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/collection/LevelToPreSceneDataBox.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "scenes/GameScene.h"

namespace dh::test {

void RegisterBattleScene(Runtime& rt) {
    if (rt.Scenes().IndexOf("GameScene") >= 0)
        return;
    rt.Scenes().Register("GameScene", BuildGameScene);
}

BattleResult PlaySensibleBattle(Runtime& rt, const std::string& playerKey, const std::string& enemyKey,
                                int strength, double maxSeconds) {
    RegisterBattleScene(rt);
    rt.Scenes().OpenNow("GameScene");
    Scene& scene = *rt.Scenes().ActiveScene();
    // The scene opened with the box's fighters; put the wanted ones in and start again, as the
    // pre-battle screen would.
    DataBox& box = *scene.Find<DataBox>(true);
    box.PlayerCharacterKeyCode = playerKey;
    box.EnemyCharacterKeyCode = enemyKey;
    scene.Find<LevelToPreSceneDataBox>(true)->EnemyMultiCoefLevel = strength;
    rt.Scenes().OpenNow("GameScene");
    Scene& battle = *rt.Scenes().ActiveScene();

    PlayerController& pc = *battle.Find<PlayerController>();
    EnemyController& ec = *battle.Find<EnemyController>();
    const int maxHealth = pc.PlayerHealth;
    auto button = [&](const char* name) { return battle.FindObject(name); };
    Object* attack = button("AttackButton");
    Object* heal = button("HealButton");
    Object* skills[] = {button("SkillButton1"), button("SkillButton2"), button("SkillButton3")};
    auto ready = [](Object* o) { return o->Get<AttackButton>()->isReloaded; };

    const double start = rt.Clock().Now();
    BattleResult result;
    while (rt.Clock().Now() - start < maxSeconds) {
        if (pc.PlayerHealth <= 0 || ec.PlayerHealth <= 0) {
            result.finished = true;
            result.playerWon = ec.PlayerHealth <= 0;
            break;
        }
        if (pc.PlayerHealth * 10 < maxHealth * 4 && ready(heal) && pc.PlayerMana >= pc.HealManaPrice)
            heal->Get<Button>()->Press();
        for (Object* skill : skills) {
            if (ready(skill) && pc.PlayerMana >= skill->Get<AttackButton>()->SkillManaPrice)
                skill->Get<Button>()->Press();
        }
        if (ready(attack))
            attack->Get<Button>()->Press();
        rt.Frame(1.0 / 60.0);
    }
    result.seconds = rt.Clock().Now() - start;
    return result;
}

}  // namespace dh::test
