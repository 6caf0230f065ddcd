#pragma once
// Plays the player's side of a battle as a sensible player would, looking only at what the
// screen shows: it heals when the health bar is below 40 % and the heal button is ready and
// affordable, plays a ready and affordable skill, and otherwise attacks whenever the attack
// button is ready. The attract mode, the balance report and the benchmarks fight with it.
// With Masher set it plays like a new player hammering the buttons instead: every button as soon
// as it is ready, the heal whenever it would heal anything. With Human set it plays as a person
// new to the game does: it presses every ready button, but only a reaction time after it became
// ready (drawn anew for every press), it overlooks a ready button now and then, and it heals
// only once it has noticed that its health bar is low.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"

namespace dh {

class AttackButton;
class Button;
class Image;
class Scene;

class BattlePilot : public Component {
public:
    // Below this health-bar fill the pilot heals first.
    float HealBelow = 0.4f;
    // Seconds between two presses, as a player's thumb needs; 0 presses as soon as ready.
    float ReactionTime = 0.1f;
    bool Masher = false;
    bool Human = false;
    // The human pilot's reaction to a ready button, drawn for every press between these.
    float HumanReactionMin = 0.15f;
    float HumanReactionMax = 0.45f;
    // The chance that a look at the buttons overlooks one that is ready.
    float HumanMissChance = 0.15f;
    // The chance that a look notices a health bar below HealBelow.
    float HumanNoticeChance = 0.35f;
    // Names of the buttons it presses, in order of preference after healing.
    std::string AttackButtonName = "AttackButton";
    std::string HealButtonName = "HealButton";
    std::vector<std::string> SkillButtonNames = {"SkillButton1", "SkillButton2", "SkillButton3"};
    std::string HealthBarName = "PlayerHB";

    void Start() override;
    void Update() override;
    int Presses() const { return presses_; }

    // What the pilot would press now, or nullptr; public for tests.
    AttackButton* Choose() const;

private:
    // An action button and the widget the pilot presses for it, found once at the start.
    struct Choice {
        AttackButton* action = nullptr;
        Button* widget = nullptr;
    };
    Choice Find(Scene& scene, const std::string& name) const;
    bool Ready(const Choice& choice) const;
    const Choice* Pick() const;
    const Choice* PickAsHuman();
    void UpdateAsHuman();

    Choice attack_;
    Choice heal_;
    std::vector<Choice> skills_;
    Image* healthBar_ = nullptr;
    double nextPressAt_ = 0;
    // The human pilot's next look at the buttons; negative while nothing is ready.
    double reactAt_ = -1;
    RandomGenerator rng_;
    int presses_ = 0;
};

}  // namespace dh
