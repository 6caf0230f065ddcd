#pragma once
// The collection screen authored by a test: the catalogue, the selected-character panel, the
// progress text and one card per player template ("Card_<player key code>", or as many as the
// test asks for) under the object with the CharactersCardLoader.
#include <string>
#include <vector>

#include "game/support/RoadTestWorld.h"

namespace dh {
class CharacterCard;
class CharactersCardLoader;
class LoadMyCharacter;
}  // namespace dh

namespace dh::test {

struct RoadCollectionBuilder {
    RoadTestWorld& world;
    // -1: one card per player template.
    int cards = -1;
    int skillSlots = 3;

    // Registers the screen as "CharactersScene".
    void Register();
    void Author(Scene& scene);

    CharactersCardLoader& Loader() const;
    CharacterCard& Card(const std::string& playerKey) const;
    LoadMyCharacter& Panel() const;
    // Player key codes of the cards in display (child) order.
    std::vector<std::string> DisplayOrder() const;
};

}  // namespace dh::test
