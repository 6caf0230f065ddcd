#pragma once
// "3, 2, 1, Fight!" over the arena once the battle has faded in: until "Fight!" the action buttons
// take no press and the opponent waits, so that neither side starts before the player has seen
// the field. Each step pops in large and settles; "Fight!" is in the player's language.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class Text;

class BattleCountdown : public Component {
public:
    // --- authored with the scene
    Text* CountText = nullptr;
    // Seconds before "3" (the battle's fade-in), for each number, and for "Fight!" to stay.
    float StartDelay = 0.45f;
    float StepSeconds = 0.75f;
    float FightSeconds = 0.7f;
    std::string FightKey = "7_battle_fight";

    bool Counting() const { return counting_; }
    // Seconds from the scene's start to "Fight!".
    float Length() const { return StartDelay + 3 * StepSeconds; }

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    Sequence Count();
    void Say(const std::string& shown);
    void HoldButtons(bool held);

    bool counting_ = true;
    float shownFor_ = 0;
    std::vector<Object*> held_;
};

}  // namespace dh
