#pragma once
// The battle scene "GameScene": background, the fighters' bars and avatars, the action buttons,
// both sides' skill managers, sound effects and the shaking camera. The fighters themselves are
// created from their templates when the scene starts, from what the DataBox carries; the scene
// also authors a DataBox and a level box of its own so that it can be opened directly.
#include <functional>
#include <vector>

namespace dh {

class Object;
class Scene;
struct Picture;

// What the battle scene takes from the content: the character catalogue, the skill objects of
// both sides and the rank badges. The game's comes from content/; a test can hand in its own.
struct BattleSceneContent {
    // Puts a filled CharactersData on `host`.
    std::function<void(Object& host)> addCharactersData;
    // One object per skill of the catalogue, as children of `parent`.
    std::function<std::vector<Object*>(Scene& scene, Object& parent)> createSkillObjects;
    std::vector<const Picture*> rankBadges;
    // "3, 2, 1, Fight!" before either side may act (the game's battles); tests that time the
    // fighters from the scene's start leave it out.
    bool countdown = false;
};

// The battle scene with the game's content.
void BuildGameScene(Scene& scene);
void BuildBattleScene(Scene& scene, const BattleSceneContent& content);

}  // namespace dh
