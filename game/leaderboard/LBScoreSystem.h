#pragma once
// The leaderboard score: the experience every character of the catalogue has earned, opened or
// not, plus a bonus for each opened secret character. It is computed afresh whenever the
// component starts and stored under "_lbScore"; in the main menu it is then sent to the server.
#include <cstdint>

#include "platform/core/Component.h"

namespace dh {

class LBScoreSystem : public Component {
public:
    // The running total; the sum starts from what it holds when the scene starts.
    int LBScore = 0;

    static constexpr int SecretCharBonus = 200;

    void Start() override;

    // The experience spent on the level-ups that lead to `level` (the level shown, from 1): 50 ×
    // (2^(level − 1) − 1), for every level, so the score keeps counting what was earned past
    // level 7. Limited to what an int holds.
    static std::int64_t LevelScore(int level);
};

}  // namespace dh
