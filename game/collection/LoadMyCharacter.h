#pragma once
// The selected-character panel of the main menu and the collection screen: the selected
// fighter's icon, skills, stats, level, experience and rank. On the main menu it also stands the
// character's display copy there and saves its avatar number.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Text;

class LoadMyCharacter : public Component {
public:
    Image* CharIcon = nullptr;
    // At least as many as a character has skills.
    std::vector<Image*> CharSkillsIcon;
    // The three stat texts are all there or all absent.
    Text* CharHPText = nullptr;
    Text* CharManaText = nullptr;
    Text* CharAttackText = nullptr;
    Image* CharXPBarImage = nullptr;
    Text* CharLevelText = nullptr;
    Text* CharXPText = nullptr;
    Image* CharLevelRankImage = nullptr;
    // The key code SetCharacter showed last; the level part is filled from it.
    std::string requestKeyCodeTrans;

    // Shows icon, skills and stats of the character of that player key code.
    void SetCharacter(const std::string& requestKeyCode);

    // Reads the selection from the store; one that names no character falls back to the
    // starting character.
    void EarlyStart() override;
    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void LoadXPLevel(const std::string& cardKeyCode);
};

}  // namespace dh
