/*
 * Hangs four children under the given parent and puts one component on each, naming the child
 * after the component it carries; nothing is wired between them here.
 */
#include "scenes/common/LeaderboardSystems.h"

#include "game/leaderboard/DataSend.h"
#include "game/leaderboard/IDSystem.h"
#include "game/leaderboard/LBScoreSystem.h"
#include "game/leaderboard/ProgressSend.h"
#include "platform/core/Object.h"

namespace dh {

void AddLeaderboardSystems(Object& parent) {
    parent.AddChild("DataSend").Add<DataSend>();
    parent.AddChild("IDSystem").Add<IDSystem>();
    parent.AddChild("LBScoreSystem").Add<LBScoreSystem>();
    parent.AddChild("ProgressSend").Add<ProgressSend>();
}

}  // namespace dh
