/*
 * Swaps the suffix of a character's key code to get its other one, and reads stored numbers within
 * their allowed range. Reading clamps only the value returned. The store changes in AddToCount
 * alone, which adds to the clamped value, so a negative stored count restarts from 0.
 */
#include "game/common/SavedData.h"

#include <algorithm>

#include "platform/prefs/PreferenceStore.h"

namespace dh::saved {

namespace {
// The stem of `keyCode` when it ends in `suffix` after at least one character, else empty.
std::string_view StemOf(std::string_view keyCode, std::string_view suffix) {
    // The equal case refuses a bare suffix: "_enemy" has no stem, so PlayerKeyOf gives "" and not
    // "_player".
    if (keyCode.size() <= suffix.size() || !keyCode.ends_with(suffix))
        return {};
    return keyCode.substr(0, keyCode.size() - suffix.size());
}
}  // namespace

std::string PlayerKeyOf(std::string_view enemyKeyCode) {
    std::string_view stem = StemOf(enemyKeyCode, kEnemySuffix);
    return stem.empty() ? std::string() : std::string(stem) + std::string(kPlayerSuffix);
}

std::string EnemyKeyOf(std::string_view playerKeyCode) {
    std::string_view stem = StemOf(playerKeyCode, kPlayerSuffix);
    return stem.empty() ? std::string() : std::string(stem) + std::string(kEnemySuffix);
}

int ClampedSum(std::int64_t a, std::int64_t b, int low, int high) {
    // Clamped before narrowing: INT_MAX + 5 stays INT_MAX, and 3 + -10 gives 0 with the default
    // bounds.
    return int(std::clamp<std::int64_t>(a + b, low, high));
}

int ReadCount(PreferenceStore& store, std::string_view key) {
    return std::max(0, store.ReadInt(key));
}

int ReadCardCount(PreferenceStore& store, std::string_view playerKeyCode) {
    return ReadCount(store, CardCountKey(playerKeyCode));
}

int ReadLevelIndex(PreferenceStore& store, std::string_view playerKeyCode) {
    return std::clamp(store.ReadInt(LevelKey(playerKeyCode)), 0, kMaxLevelIndex);
}

void AddToCount(PreferenceStore& store, std::string_view key, int amount) {
    store.WriteInt(key, ClampedSum(ReadCount(store, key), amount));
}

}  // namespace dh::saved
