#pragma once
// One level button of the map. When the map opens it shows the level's name and the icons of the
// level's characters, each under a closed-card cover that tells how far that character has been
// collected, and notes whether every character of the level is already opened (the level is
// conquered and marked so). The map's LevelsProgressSystem decides whether the level is open; a
// tap on an open level asks it to open the level window, a tap on a locked one to say why.
#include <string>
#include <vector>

#include "game/common/SavedData.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Image;
class Object;
class Text;
struct Picture;

class ThatLevelInfo : public Component {
public:
    // One per character of LevelEnemies, in that order; child 0 of each is its closed-card cover.
    std::vector<Image*> EnemiesIcons;
    // The button's picture, tinted while the level is locked.
    Image* LevelImageImage = nullptr;
    // Player key codes of the level's characters: the opponents it can give.
    std::vector<std::string> LevelEnemies;
    bool IsDefaultLevel = false;
    std::string LevelName_TranslationKeyCode;
    std::string LevelName;
    // Shown in the level window.
    const Picture* LevelImage = nullptr;
    // The level's battle backgrounds.
    std::vector<const Picture*> LevelBGs;
    // The strength of the level's opponents, handed over as their level index.
    int LevelCharactersLevel = 0;
    // The level's place on the map (0 for "Level1"), which a battle's progress event names.
    int LevelIndex = 0;
    // The levels that come before this one, each carrying a ThatLevelInfo.
    std::vector<Object*> PreviousLevels;
    bool canOpen = false;
    // Every character of the level was opened when the map started.
    bool WasLevelOpened = false;
    Text* LevelNameTextDisplay = nullptr;
    // Shown while every character of the level is opened, and while the level is locked.
    Object* ConqueredMark = nullptr;
    Object* LockedMark = nullptr;

    static constexpr Color OpenColor{1, 1, 1, 1};
    static constexpr Color LockedPictureColor{45.0f / 255, 45.0f / 255, 45.0f / 255, 1};
    static constexpr Color LockedIconColor{125.0f / 255, 125.0f / 255, 125.0f / 255, 1};

    // The level button's press: opens the level window when the level is open, else tells
    // what opens it.
    void LevelClicked();
    // true: the open look and openable; false: the locked look and not openable.
    void SetLevelObjectType(bool setType);

    // Fills name, icons and covers before the unlock decision colours them.
    void EarlyStart() override;
    void RemapReferences(const ReferenceMap& map) override;

    // The closed-card cover's fill for a card count: a quarter less per card, empty once opened.
    static float CoverFill(int cardCount);
    static bool IsOpened(int cardCount) { return saved::IsOpened(cardCount); }
};

}  // namespace dh
