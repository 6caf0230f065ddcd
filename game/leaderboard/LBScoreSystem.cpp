/*
 * Turns the saved progress of the catalogue's characters into one int score, stores it, and in the
 * main menu starts the uploads. Start works in a fixed order: sum in 64 bits, clamp, store, then
 * send. LevelScore prices the levels already gained, and the count under each character's XP key
 * is added on top.
 */
#include "game/leaderboard/LBScoreSystem.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/XPLevelLoader.h"
#include "game/leaderboard/DataSend.h"
#include "game/leaderboard/ProgressSend.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
constexpr std::int64_t kMaxScore = std::numeric_limits<int>::max();
}

std::int64_t LBScoreSystem::LevelScore(int level) {
    if (level < 2)
        return 0;
    // 50 × 2^30 already passes the limit.
    if (level - 1 >= 31)
        return kMaxScore;
    // Level 4 gives 50 × (8 − 1) = 350. Level 26 gives 1,677,721,550, which still fits an int;
    // level 27 would give 3,355,443,150 and is cut to the limit. The early return above keeps the
    // shift at 30 or less.
    return std::min<std::int64_t>(50 * ((std::int64_t(1) << (level - 1)) - 1), kMaxScore);
}

void LBScoreSystem::Start() {
    Scene& scene = *GetScene();
    XPLevelLoader* levels = scene.Find<XPLevelLoader>(true);
    CharactersData* characters = scene.Find<CharactersData>(true);
    // Leaving here also skips both uploads, and the stored score keeps its earlier value.
    if (!levels || !characters) {
        Log::Write(
            "LBScoreSystem: the scene has no XPLevelLoader or CharactersData; the score is not computed");
        return;
    }
    PreferenceStore& prefs = Runtime::Current().Prefs();
    // Summed wide and limited at the end, so a damaged store cannot wrap the total around.
    std::int64_t total = LBScore;
    for (Object* character : characters->AllPlayerCharactersPrefabs) {
        PlayerFighter* player = character ? character->Get<PlayerFighter>() : nullptr;
        if (!player)
            continue;
        const std::string& key = player->CharacterKeyCode;
        // A level 3 character with a stored count of 20 adds 20 + 150 = 170, and 200 more if it is
        // secret and opened.
        total += saved::ReadCount(prefs, saved::XpKey(key));
        total += LevelScore(levels->GetCurrentLevelByKeyCode(key));
        if (player->IsSecretChar && saved::IsOpened(saved::ReadCardCount(prefs, key)))
            total += SecretCharBonus;
    }
    LBScore = int(std::clamp<std::int64_t>(total, 0, kMaxScore));
    // Written ahead of the scene check, so the stored score is renewed in scenes that send nothing
    // too.
    prefs.WriteInt(saved::kLbScore, LBScore);
    Log::Write("<color=#4073ff>TOTAL LBScore : " + std::to_string(LBScore) + "</color>");

    LevelLoader* loader = scene.Find<LevelLoader>(true);
    std::string sceneName =
        loader ? loader->GetCurrentSceneName() : Runtime::Current().Scenes().ActiveSceneName();
    if (sceneName != "MainMenu")
        return;
    if (DataSend* send = scene.Find<DataSend>(true))
        send->StartSequence(send->WWWSendDataRank());
    else
        Log::Write("LBScoreSystem: the main menu has no DataSend; the rank is not sent");
    // The battles waiting go with it, each replayed by the board.
    if (ProgressSend* progress = scene.Find<ProgressSend>(true))
        progress->SendQueued();
}

}  // namespace dh
