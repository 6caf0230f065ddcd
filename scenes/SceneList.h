#pragma once
// The game's build list: every scene in the order of its build index.
namespace dh {

class SceneManager;

// Registers every scene of the game with its builder.
void RegisterGameScenes(SceneManager& scenes);

}  // namespace dh
