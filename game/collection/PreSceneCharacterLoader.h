#pragma once
// The two fighters of the pre-battle screen and the way on to the battle. When the screen opens
// it shows the selected character, takes the battle's progress number, draws the opponent from
// the level chosen on the map with that number's seed (DrawOpponent), fills the rolling
// opponent strip, writes both key codes, the number and the battle's seed into the DataBox,
// plays the roll sounds and asks the scene loader for "GameScene" after 4.1 seconds. Leaving
// before the battle leaves the number unused.
#include <string>
#include <vector>

#include "platform/core/Random.h"

#include "platform/core/Component.h"

namespace dh {

class CharactersData;
class Image;
class Object;
class PreferenceStore;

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

    // The opponent rule: the level's characters not opened yet, else the level's characters but
    // the player's own, else every character but the player's own. `levelEnemies` and
    // `allEnemies` are opponent key codes.
    static std::vector<std::string> OpponentPool(PreferenceStore& store,
                                                 const std::vector<std::string>& levelEnemies,
                                                 const std::vector<std::string>& allEnemies,
                                                 const std::string& playerKey);
    // One draw from `draws` (a generator seeded with OpponentSeed of the battle's seed) among
    // OpponentPool; "" when there is no one to fight. The leaderboard checks a battle's opponent
    // with the same rule.
    static std::string DrawOpponent(RandomGenerator& draws, PreferenceStore& store,
                                    const std::vector<std::string>& levelEnemies,
                                    const std::vector<std::string>& allEnemies, const std::string& playerKey);

    // Builds the level's opponent list.
    void EarlyStart() override;
    // The presentation: sounds, the timed hand-over and both draws.
    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void LoadPlayer();
    void LoadEnemy();
    // The strip's rolling icons, from the opponent pool: only shown, so drawn from the game's
    // generator.
    void RollStrip(const std::vector<Object*>& pool);
    Sequence WaitToPlaySucces();
    Sequence LoadGameSceneWithoutLoader();
    void SetStripIcon(int child, const Object* enemyTemplate) const;
    // The screen cannot draw a fight: back to the map, the battle's hand-over called off.
    void BackToMap(const std::string& why);

    bool calledOff_ = false;
};

}  // namespace dh
