#pragma once
// One card of the collection screen. A character not opened yet shows its closed face: the icon
// under a closed-card cover filled to how far it has been collected, and its card count. An
// opened character shows its icon, skills, health, mana, damage range, level, experience and
// rank, and a tap on it makes it the selected character, whose card is marked.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Object;
class Text;
class XPLevelLoader;
struct Picture;

class CharacterCard : public Component {
public:
    Object* ClosedCard = nullptr;
    Image* ClosedCardCharIcon = nullptr;
    Image* ClosedCardProgressImage = nullptr;
    // The cover for a card with some of its pieces: without the gem, which a part of the cover
    // would show cut into a shard.
    const Picture* PartCoverSprite = nullptr;
    // "1 / 4"; none on cards of characters that open otherwise than by cards.
    Text* ClosedCardCountText = nullptr;
    // Shown while this card's character is the selected one.
    Object* SelectedMark = nullptr;
    Object* OpenedCard = nullptr;
    Image* OpenedCardCharIcon = nullptr;
    std::vector<Image*> OpenedCardSkillsIcon;
    Text* OpenedCardHP = nullptr;
    Text* OpenedCardMana = nullptr;
    Text* OpenedCardDamage = nullptr;
    Image* CardXPBarImage = nullptr;
    Text* CardLevelText = nullptr;
    Text* CardXPText = nullptr;
    Image* CardLevelRankImage = nullptr;
    // Player key code of the card's character.
    std::string cardKeyCode;
    // The card count as last given to SetCardType.
    int cardOpenedValue = 0;
    XPLevelLoader* xpLevelLoader = nullptr;

    // Stores the key code, then fills level, experience and rank.
    void FillCardKeyCode(const std::string& keyCode);
    // The opened face for a card count above 3, else the closed face with its cover.
    void SetCardType(int cardsOpenedValue);
    void FillCharIcon(const Picture* charIcon);
    void FillCharSkill(const std::vector<const Picture*>& skillIcons);
    // "120", or "120 + 24" with a level bonus.
    void FillCharHP(int hp);
    void FillCharMana(int mana);
    // Both ends raised by the level: "6-9".
    void FillCharDamage(int damageMin, int damageMax);
    // The card's press: selects the character when it is opened.
    void CardClicked();
    // Shows the mark when the card's character is the selected one.
    void ShowSelected();

    void EarlyStart() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    // A stat with its level bonus, as "500 + 250" and in the narrower "500+250".
    std::vector<std::string> StatTexts(int value) const;

    // The sizes the screen authored for the texts filled here; a stat with its level bonus
    // ("500 + 250") or a long experience line is fitted to its box from there.
    float xpSize_ = 0, hpSize_ = 0, manaSize_ = 0, damageSize_ = 0;
    // The cover as authored (with its gem), for a card with no piece yet.
    const Picture* wholeCoverSprite_ = nullptr;
    bool wholeCoverTaken_ = false;
};

}  // namespace dh
