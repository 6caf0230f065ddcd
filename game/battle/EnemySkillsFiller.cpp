/*
 * Draws skills without repeats from a copy of the manager's list and appends them to the
 * opponent's SkillsObjects, from which its skill chain picks.
 */
#include "game/battle/EnemySkillsFiller.h"

#include <vector>

#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/SkillsManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

namespace {
constexpr int kEnemySkills = 3;
}

void EnemySkillsFiller::StartFilling() {
    EnemyController* enemy = GetScene()->Find<EnemyController>();
    SkillsManager* manager = GetObject().Get<SkillsManager>();
    if (!enemy || !manager)
        return;
    std::vector<Object*> pool = manager->AllSkillsObjects;
    // Each drawn object leaves the pool, so a pool of five gives indexes 0 to 4, then 0 to 3, then
    // 0 to 2. Working on a copy keeps the manager's own list whole.
    for (int drawn = 0; drawn < kEnemySkills && !pool.empty(); ++drawn) {
        int index = BattleRecorder::DrawsOf(*this).Range(0, int(pool.size()));
        enemy->SkillsObjects.push_back(pool[std::size_t(index)]);
        pool.erase(pool.begin() + index);
    }
}

}  // namespace dh
