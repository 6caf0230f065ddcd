#pragma once
// The pieces the strict parsers of the game's record texts share (battle records, progress
// events and snapshots): a line split into words at single spaces, a number in its plain form
// only (no sign, no leading zero, nothing after it) within bounds, and a key code.
#include <charconv>
#include <cstddef>
#include <string_view>

namespace dh::text_fields {

inline constexpr std::size_t kMostKeyLength = 64;

// [a-z0-9_], 1 to kMostKeyLength characters.
inline bool IsKeyCode(std::string_view key) {
    if (key.empty() || key.size() > kMostKeyLength)
        return false;
    for (char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Splits a line into words at single spaces; an empty word (two spaces, a leading one) fails.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}
    bool Next(std::string_view& word) {
        if (done_)
            return false;
        std::size_t space = rest_.find(' ');
        word = rest_.substr(0, space);
        if (space == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(space + 1);
        return !word.empty();
    }
    bool AtEnd() const { return done_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

template <class T>
bool Number(std::string_view word, T& out, T least, T most) {
    if (word.empty() || (word.size() > 1 && word[0] == '0') || word[0] == '-' || word[0] == '+')
        return false;
    T value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < least || value > most)
        return false;
    out = value;
    return true;
}

inline bool Int(Words& words, int& out, int least, int most) {
    std::string_view word;
    return words.Next(word) && Number(word, out, least, most);
}

// Takes the first line of `text` (up to its '\n', which must be there) off it.
inline bool TakeLine(std::string_view& text, std::string_view& line) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

}  // namespace dh::text_fields
