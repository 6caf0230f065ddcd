#pragma once
// The collection screen "CharactersScene": every character as a card ("Card_<player key code>",
// opened or closed face) in a scrolled grid sorted by the CharactersCardLoader, the count of
// opened characters, the selected-character panel that a tap on an opened card changes, and the
// way back to the main menu.
namespace dh {

class Scene;

void BuildCharactersScene(Scene& scene);

}  // namespace dh
