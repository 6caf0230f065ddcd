/*
 * Keeps each character's experience and level index in the preference store and turns the one into
 * the other. An award is added to the stored experience, then the level check takes off one
 * threshold per level gained, so the stored number is progress within the current level, not a
 * lifetime total. Nothing is cached: the getters read the store again, which the level loop relies
 * on to see its own writes.
 */
#include "game/common/XPLevelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/common/SavedData.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
// The most levels one check can grant; experience left over stays stored and counts at the next
// check.
constexpr int kLevelChecks = 20;

PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

}  // namespace

int XPLevelLoader::LevelIndexOf(const std::string& keyCode) {
    return saved::ReadLevelIndex(Store(), keyCode);
}

int XPLevelLoader::LevelThreshold(int levelIndex) {
    // 50 x 2^index rounded down, in integers: levels are progress the leaderboard recomputes, so
    // they owe nothing to a maths library's pow. Past index 25 the value no longer fits; it is
    // held at the largest int instead of overflowing.
    constexpr int kBase = 50;
    // 50 << 25 is 1677721600 and fits; 50 << 26 would be 3355443200, above the largest int.
    if (levelIndex >= 26)
        return std::numeric_limits<int>::max();
    if (levelIndex >= 0)
        return kBase << levelIndex;
    // Index -1 gives 25 and -2 gives 12. The bound keeps the shift at 30 or less, since shifting
    // an int by its full width is undefined.
    return levelIndex > -31 ? kBase >> -levelIndex : 0;
}

int XPLevelLoader::StatBonus(int levelIndex, int value) {
    // Multiplied before dividing, in 64 bits: index 3 with value 25 gives 75 / 10 = 7, and index 0
    // gives no bonus.
    std::int64_t bonus = static_cast<std::int64_t>(levelIndex) * value / 10;
    return static_cast<int>(
        std::clamp<std::int64_t>(bonus, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int XPLevelLoader::GetCurrentXPByKeyCode(const std::string& keyCode) const {
    return saved::ReadCount(Store(), saved::XpKey(keyCode));
}

int XPLevelLoader::GetMaxLevelXPByKeyCode(const std::string& keyCode) const {
    return LevelThreshold(LevelIndexOf(keyCode));
}

int XPLevelLoader::GetCurrentLevelByKeyCode(const std::string& keyCode) const {
    return LevelIndexOf(keyCode) + 1;
}

float XPLevelLoader::GetXPBarFillAmountByKeyCode(const std::string& keyCode) const {
    // The level index read is at least 0, so the divisor is at least 50. At the last level the
    // result can pass 1.
    return float(GetCurrentXPByKeyCode(keyCode)) / float(GetMaxLevelXPByKeyCode(keyCode));
}

const Picture* XPLevelLoader::GetLevelRankSpriteByKeyCode(const std::string& keyCode) const {
    if (LevelsRankSprites.empty())
        return nullptr;
    // Levels beyond the last picture keep showing the last one.
    int index = std::clamp(LevelIndexOf(keyCode), 0, int(LevelsRankSprites.size()) - 1);
    return LevelsRankSprites[std::size_t(index)];
}

int XPLevelLoader::AddCharacterXPByKeyCode(const std::string& keyCode, int value) {
    // The award and the levels it reaches are one change.
    PreferenceGroup award(Store());
    // Read before the check below raises it, as the return value is the difference.
    int levelBefore = LevelIndexOf(keyCode);
    Store().WriteInt(saved::XpKey(keyCode), saved::ClampedSum(GetCurrentXPByKeyCode(keyCode), value));
    CheckNewLevelByKeyCode(keyCode);
    return int(std::max<std::int64_t>(0, std::int64_t(LevelIndexOf(keyCode)) - levelBefore));
}

void XPLevelLoader::MinusCharacterXPByKeyCode(const std::string& keyCode, int value) {
    Store().WriteInt(saved::XpKey(keyCode),
                     saved::ClampedSum(GetCurrentXPByKeyCode(keyCode), -std::int64_t(value)));
}

void XPLevelLoader::AddCharacterLevelByKeyCode(const std::string& keyCode) {
    Store().WriteInt(saved::LevelKey(keyCode),
                     saved::ClampedSum(LevelIndexOf(keyCode), 1, 0, saved::kMaxLevelIndex));
}

void XPLevelLoader::CheckNewLevelByKeyCode(const std::string& keyCode) {
    // The last level is never left: its experience only grows (held at the largest int).
    for (int pass = 0; pass < kLevelChecks && LevelIndexOf(keyCode) < saved::kMaxLevelIndex; ++pass) {
        int threshold = GetMaxLevelXPByKeyCode(keyCode);
        // From index 0 with 160 experience: 50 is paid, then 100, leaving index 2 with 10, short
        // of 200.
        if (GetCurrentXPByKeyCode(keyCode) >= threshold) {
            MinusCharacterXPByKeyCode(keyCode, threshold);
            AddCharacterLevelByKeyCode(keyCode);
        }
    }
}

int XPLevelLoader::GenerateRandomXPValue(RandomGenerator& draws) {
    return draws.Range(8, 12);
}

int XPLevelLoader::GetCharStatsByMultiCoefByKeyCode(const std::string& keyCode, int value) const {
    return StatBonus(LevelIndexOf(keyCode), value);
}

}  // namespace dh
