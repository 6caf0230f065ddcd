#pragma once
// The two fighters of the pre-battle screen and the way on to the battle. When the screen opens
// it shows the selected character, draws the opponent from the level chosen on the map (first
// among the level's characters not opened yet, else among all of them but the player's own),
// fills the rolling opponent strip, writes both key codes into the DataBox, plays the roll sounds
// and asks the scene loader for "GameScene" after 4.1 seconds.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class CharactersData;
class Image;
class Object;

class PreSceneCharacterLoader : public Component {
public:
    // Parent of the opponent icon strip; each child carries an image, child 0 shows the choice.
    Object* EnemyAllIconParent = nullptr;
    // The chosen opponent's template.
    Object* MainEnemyObject = nullptr;
    Image* MainPlayerIcon = nullptr;
    // The selected character's template.
    Object* MainPlayerObject = nullptr;
    CharactersData* CData = nullptr;
    // The opponent templates of the chosen level, in the level's order.
    std::vector<Object*> AllEnemyCharactersPrefabs;

    static constexpr float GameSceneDelay = 4.1f;
    static constexpr float RollSuccessDelay = 2.85f;
    // Redraws of the fallback draw before it picks among the other characters directly.
    static constexpr int MaxRandomEnemyDraws = 64;

    // Builds the level's opponent list.
    void EarlyStart() override;
    // The presentation: sounds, the timed hand-over and both draws.
    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void LoadPlayer();
    void LoadEnemy();
    void LoadRandomEnemy();
    Sequence WaitToPlaySucces();
    Sequence LoadGameSceneWithoutLoader();
    // The player's own character, by its icon (by its key code where a template has no icon).
    bool IsPlayersOwn(const Object* enemyTemplate) const;
    void SetStripIcon(int child, const Object* enemyTemplate) const;
    void ChooseEnemy(Object* enemyTemplate);
    // The screen cannot draw a fight: back to the map, the battle's hand-over called off.
    void BackToMap(const std::string& why);

    bool calledOff_ = false;
};

}  // namespace dh
