#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerRecord.h"

namespace dh {

// The two text formats the game reads: top-list lines "position=avatar=score=name" joined by line
// feeds, and the own rank "position=count". Names are stored as sent; only here are the characters
// that would break a line or a field turned into spaces.
class ResponseText {
public:
    static std::string TopList(const std::vector<TopEntry>& entries);
    static std::string Rank(const RankAnswer& answer);

    // "=", C0 controls (line feed among them), DEL and C1 controls become a space each.
    static std::string SafeName(std::string_view name);
};

}  // namespace dh
