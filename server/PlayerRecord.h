#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dh {

// One player's entry on the board as the game last uploaded it. The id is kept as text because
// ids of up to 20 digits do not all fit a 64-bit integer and "007" is not the same player as "7".
struct PlayerRecord {
    std::string id;
    std::string username;
    int32_t score = 0;
    int profileImageNumber = 0;

    bool operator==(const PlayerRecord&) const = default;
};

// A top-list row: the record and the position it is shown with (equal scores share a position).
struct TopEntry {
    uint64_t position = 0;
    PlayerRecord record;
};

// The answer to "where am I": no position for an id the board does not know.
struct RankAnswer {
    std::optional<uint64_t> position;
    uint64_t count = 0;
};

}  // namespace dh
