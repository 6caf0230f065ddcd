#pragma once

#include <optional>
#include <string_view>

namespace dh {

// What a board ranks. Verified: only the score the server computed by replaying the player's
// progress events; a rank update still sets name and avatar. Reported: the score each rank update
// carries, as the game computed it (for games that do not send their events, and LAN parties).
// A board records its mode, so a restart without the setting keeps it.
enum class ScoreMode { Verified, Reported };

inline std::string_view ScoreModeName(ScoreMode mode) {
    return mode == ScoreMode::Verified ? "verified" : "reported";
}

inline std::optional<ScoreMode> ParseScoreMode(std::string_view text) {
    if (text == "verified") {
        return ScoreMode::Verified;
    }
    if (text == "reported") {
        return ScoreMode::Reported;
    }
    return std::nullopt;
}

}  // namespace dh
