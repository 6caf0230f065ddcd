#pragma once
// The battle scene "GameScene": background, the fighters' bars and avatars, the action buttons,
// both sides' skill managers, sound effects and the shaking camera. The fighters themselves are
// created from their templates when the scene starts, from what the DataBox carries; the scene
// also authors a DataBox and a level box of its own so that it can be opened directly.
namespace dh {

class Scene;

void BuildGameScene(Scene& scene);

}  // namespace dh
