#pragma once
// What the end of a battle is told, so that the battle needs nothing of the code that shows and
// rewards its outcome: the fighters tell the outcome windows, the windows start the server ping
// and draw from the battle's stream.
// Each is implemented by one component of the battle scene and found there by this interface.
#include <string>

namespace dh {

class RandomGenerator;

class BattleOutcomeWindows {
public:
    // Fills the player-character widgets of both windows with the values stored after the award;
    // `levelsGained` is what the store holds of it (AddCharacterXPByKeyCode's answer).
    virtual void SetXPLevelInWindows(const std::string& myCharKeyCode, int myCharAddXP, int levelsGained) = 0;
    virtual void WinWindowOpen(const std::string& enemyKeyCode) = 0;
    virtual void LoseWindowOpen() = 0;

protected:
    ~BattleOutcomeWindows() = default;
};

// The battle's own random stream (the battle's recorder), for what the end of a battle draws
// after the result: the case a win may bring comes from it, so that whoever replays the battle
// draws the same case.
class BattleStream {
public:
    virtual RandomGenerator& BattleDraws() = 0;

protected:
    ~BattleStream() = default;
};

class BattleEndPing {
public:
    // Starts the end-of-battle ping; waits for nothing.
    virtual void StartBattleEndPing() = 0;

protected:
    ~BattleEndPing() = default;
};

}  // namespace dh
