#pragma once
// The profile screen "ProfileScene": the player's nickname, its input and the confirm button
// that stores it and returns to the main menu.
namespace dh {

class Scene;

void BuildProfileScene(Scene& scene);

}  // namespace dh
