#pragma once
// The game playing itself, for the demo and for soak runs: from the main menu it goes to the
// level map, opens the furthest level it can, plays the pre-battle screen and the battle (with a
// BattlePilot), reads the outcome window and goes back to the map, again and again. It presses
// only what a player could press, and waits a moment before each press so a watcher can follow.
// It lives on an object kept across scenes.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class AttractMode : public Component {
public:
    // Seconds between two presses outside the battle.
    float PressDelay = 1.0f;
    // Seconds the outcome window stays up before the pilot leaves it.
    float OutcomeDelay = 2.5f;
    // Stops after this many battles (0: never).
    int BattleLimit = 0;

    void EarlyStart() override;
    void Update() override;

    int BattlesPlayed() const { return battles_; }
    int Wins() const { return wins_; }

private:
    void EnterScene(const std::string& name);
    bool ClickIfPossible(const std::string& name);
    void ActInMainMenu();
    void ActOnLevelMap();
    void ActInBattle();

    std::string scene_;
    double sceneEnteredAt_ = 0;
    double nextActionAt_ = 0;
    double battleStartedAt_ = 0;
    bool outcomeSeen_ = false;
    bool levelChosen_ = false;
    int battles_ = 0;
    int wins_ = 0;
};

}  // namespace dh
