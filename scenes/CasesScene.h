#pragma once
// The case screen "CasesScene": the case, the number of cases in store, the buttons that open
// one, the card of the character it held once it is open, the picture shown once every
// character is opened, the opening's sounds and a way back to the main menu.
namespace dh {

class Scene;

void BuildCasesScene(Scene& scene);

}  // namespace dh
