#pragma once
// How to play: four illustrated cards (the battle, cards, cases, secret characters), a play
// button that goes on to the level map and a way back to the main menu.
namespace dh {

class Scene;

void BuildHelpScene(Scene& scene);

}  // namespace dh
