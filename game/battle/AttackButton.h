#pragma once
// One action button of the battle: attack, heal or skill. A press orders the player's fighter to
// act, and the button then reloads behind an overlay that empties over its reload time. Heal and
// skill buttons cost mana: they show their price, red and under a no-mana overlay while the
// fighter cannot pay, and a press then says "not enough mana". Once either fighter is dead every
// press is ignored, and so is a heal at full health, which says so.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Button;
class EnemyController;
class Image;
class PlayerController;
class SkillsManager;
class Text;

class AttackButton : public Component {
public:
    // Seconds; authored for attack and heal, filled by SkillsFiller for skill buttons.
    float ButtonReloadTime = 0;
    bool isReloaded = false;
    std::string SkillKeyCode;
    int SkillManaPrice = 0;

    // --- authored with the scene
    // Fill 1 just after a press, 0 when ready.
    Image* ReloadImage = nullptr;
    // True: ready when the battle starts; false: reloads first.
    bool OnStartAttack = false;
    // "attack", "heal" or "skill".
    std::string SkillJob;
    Object* NoManaSkillImage = nullptr;
    // The mana price, on heal and skill buttons; red while the fighter cannot pay it.
    Text* PriceText = nullptr;

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void AttackButtonClicked();
    Sequence CountDownAnimation(float time);
    Sequence CountDownManaAvailable();
    void SetReloadFill(float fill);
    void Hint(const char* key);

    PlayerController* PC = nullptr;
    EnemyController* EC = nullptr;
    Button* ThatButton = nullptr;
    SkillsManager* PlayerSkillManager = nullptr;
};

}  // namespace dh
