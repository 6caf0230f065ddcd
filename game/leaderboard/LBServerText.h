#pragma once
// Limits on what the leaderboard server sends before it is drawn: any server may answer with a
// name of a megabyte or a rank that is no number, and the screen must stay quick and sensible.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dh::LBServerText {

// The most code points of one server text on screen, the ellipsis included.
inline constexpr std::size_t kMaxCodePoints = 32;

// `text` without malformed bytes and control characters (a line break would break the row), as
// it is when that has at most `maxCodePoints` code points; else its first `maxCodePoints - 1`
// followed by "…".
std::string Shortened(std::string_view text, std::size_t maxCodePoints = kMaxCodePoints);

// A whole number written in decimal digits only (white space around it allowed), that fits an
// int; nothing for anything else ("-", "", "12a", "-3", "1e5", "99999999999").
std::optional<int> WholeNumber(std::string_view text);

}  // namespace dh::LBServerText
