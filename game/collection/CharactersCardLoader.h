#pragma once
// Fills and sorts the cards of the collection screen. Its object's children are the cards, card i
// showing the player template at index i of the catalogue. Once filled, the cards are reordered
// so that opened secret characters come first, then the most developed characters, and the
// progress text counts the opened ones.
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class CharactersData;
class Object;
class SkillData;

class CharactersCardLoader : public Component {
public:
    CharactersData* CharsData = nullptr;
    SkillData* SkillsData = nullptr;
    // The cards in child order as the screen opened.
    std::vector<Object*> AllCardsObjects;

    // Makes the card the first child of its parent.
    void MoveCardToTop(Object* obj);
    void SortCards();

    // Runs after every card has found the scene's experience component.
    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

    // Level passes of the sort: levels above this count as one.
    static constexpr int SortLevelCap = 20;
};

}  // namespace dh
