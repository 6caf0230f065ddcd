#include "game/common/SavedData.h"

namespace dh::saved {

namespace {
// The stem of `keyCode` when it ends in `suffix` after at least one character, else empty.
std::string_view StemOf(std::string_view keyCode, std::string_view suffix) {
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

}  // namespace dh::saved
