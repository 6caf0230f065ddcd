#pragma once
// The pre-battle screen "PreGameScene": the player's character facing a strip of opponent icons
// and a strip of battle backgrounds that roll and settle on what was drawn, with the roll sounds;
// 4.1 seconds after it opens it hands over to "GameScene". The scene authors its own DataBox and
// level box (holding the first level) so that it can be opened directly.
namespace dh {

class Scene;

void BuildPreGameScene(Scene& scene);

}  // namespace dh
