#pragma once
// The experience and level arithmetic of every character. It keeps nothing of its own besides
// the rank badges: each call reads the character's "_xp" and "_lvl" values from the store and
// writes changes back at once, so every screen that shows or changes a level goes through here.
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class RandomGenerator;

class XPLevelLoader : public Component {
public:
    // The rank badge of each level index; entry 0 is the badge of level 1.
    std::vector<const Picture*> LevelsRankSprites;

    int GetCurrentXPByKeyCode(const std::string& keyCode) const;
    int GetMaxLevelXPByKeyCode(const std::string& keyCode) const;
    // The level shown to the player: the stored level index + 1.
    int GetCurrentLevelByKeyCode(const std::string& keyCode) const;
    float GetXPBarFillAmountByKeyCode(const std::string& keyCode) const;
    // Past the last badge the last one is shown; nullptr only when there are no badges.
    const Picture* GetLevelRankSpriteByKeyCode(const std::string& keyCode) const;

    // Adds an award and levels up as far as it reaches; returns the levels gained as the store
    // now holds them (0 when it refused the writes), the only levels a window may announce.
    int AddCharacterXPByKeyCode(const std::string& keyCode, int value);
    void MinusCharacterXPByKeyCode(const std::string& keyCode, int value);
    void AddCharacterLevelByKeyCode(const std::string& keyCode);
    // Turns collected experience into levels: exactly 20 passes, at most one level each.
    void CheckNewLevelByKeyCode(const std::string& keyCode);

    // A battle award, 8 to 11.
    // A battle's award, drawn from the battle's own stream so that a replay of the battle gives
    // the same award.
    static int GenerateRandomXPValue(RandomGenerator& draws);
    int GetCharStatsByMultiCoefByKeyCode(const std::string& keyCode, int value) const;
    int GetCharStatsByMultiCoefByManually(int lvl, int value) const { return StatBonus(lvl, value); }

    // Experience needed to leave level index `levelIndex`: 50 × 2^levelIndex.
    static int LevelThreshold(int levelIndex);
    // (levelIndex × value) ÷ 10, truncated toward zero.
    static int StatBonus(int levelIndex, int value);

private:
    static int LevelIndexOf(const std::string& keyCode);
};

}  // namespace dh
