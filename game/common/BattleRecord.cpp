/*
 * Turns a battle record into text and back, and hashes game content into a version string.
 * BattleRecordText writes seven lines in a fixed order, and ParseBattleRecord accepts only that
 * order and returns nothing at the first mismatch, so the two have to change together.
 * ContentHasher folds bytes one after another into a 64-bit value, and its Hex has the form the
 * parser demands of the content line.
 */
#include "game/common/BattleRecord.h"

#include <cstring>

#include "game/common/TextFields.h"

namespace dh {

using text_fields::Int;
using text_fields::IsKeyCode;
using text_fields::Number;
using text_fields::Words;

// These words are part of the record format: ParseBattleRecord compares against the same three. A
// value outside the enumerators also comes out as "unfinished".
const char* OutcomeName(BattleResult::Outcome outcome) {
    switch (outcome) {
        case BattleResult::Outcome::Won:
            return "won";
        case BattleResult::Outcome::Lost:
            return "lost";
        case BattleResult::Outcome::Unfinished:
            break;
    }
    return "unfinished";
}

// Checks no ranges, so a record beyond the parser's limits is written but cannot be read back. The
// final newline is needed, as the parser looks for one at the end of each line.
std::string BattleRecordText(const BattleRecord& r) {
    std::string text = "battle 1\ncontent " + r.contentVersion + "\nseed " + std::to_string(r.seed) +
                       "\nplayer " + r.playerKey + " " + std::to_string(r.playerLevel) + "\nenemy " +
                       r.enemyKey + " " + std::to_string(r.strength) + "\ninputs " +
                       std::to_string(r.inputs.size());
    // Frame 12 with button 0, then frame 12 with button 1 after the sequences, gives "inputs 2 12
    // 0 12 1+".
    for (const BattleInput& input : r.inputs) {
        text += " " + std::to_string(input.frame) + " " + std::to_string(input.button);
        if (input.afterSequences)
            text += "+";
    }
    const BattleResult& result = r.result;
    text += "\nresult " + std::string(OutcomeName(result.outcome)) + " " + std::to_string(result.frames) +
            " " + std::to_string(result.playerHealth) + " " + std::to_string(result.enemyHealth) + " " +
            std::to_string(result.award) + "\n";
    return text;
}

std::optional<BattleRecord> ParseBattleRecord(std::string_view text) {
    constexpr const char* kFields[] = {"battle", "content", "seed", "player", "enemy", "inputs", "result"};
    BattleRecord r;
    for (const char* field : kFields) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        Words words(text.substr(0, end));
        text.remove_prefix(end + 1);
        std::string_view word;
        if (!words.Next(word) || word != field)
            return std::nullopt;
        // Values are stored in the record even when their check fails; the test at the end of the
        // turn then discards the whole record, so a half-filled one is not returned.
        bool ok = true;
        if (std::strcmp(field, "battle") == 0) {
            ok = words.Next(word) && word == "1";
        } else if (std::strcmp(field, "content") == 0) {
            ok = words.Next(word) && word.size() == 16 &&
                 word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
            r.contentVersion = std::string(word);
        } else if (std::strcmp(field, "seed") == 0) {
            ok = words.Next(word) && Number<std::uint64_t>(word, r.seed, 0, UINT64_MAX);
        } else if (std::strcmp(field, "player") == 0 || std::strcmp(field, "enemy") == 0) {
            // Both lines have the same shape, a key code and a number from 0 to 1000; the field's
            // first letter decides where they go.
            bool player = field[0] == 'p';
            ok = words.Next(word) && IsKeyCode(word) &&
                 Int(words, player ? r.playerLevel : r.strength, 0, 1000);
            (player ? r.playerKey : r.enemyKey) = std::string(word);
        } else if (std::strcmp(field, "inputs") == 0) {
            std::size_t count = 0;
            // The count is limited before the loop, so a huge number in the text cannot make it
            // run long.
            ok = words.Next(word) && Number<std::size_t>(word, count, 0, kMostBattleInputs);
            for (std::size_t i = 0; ok && i < count; ++i) {
                BattleInput input;
                std::string_view button;
                ok = words.Next(word) && Number<std::uint32_t>(word, input.frame, 0, kMostBattleFrames) &&
                     words.Next(button);
                if (!ok)
                    break;
                input.afterSequences = button.back() == '+';
                if (input.afterSequences)
                    button.remove_suffix(1);
                // Inputs must be in playing order: frames never go back, and within one frame
                // those marked "+" follow those without. So "12 0 12 1+" passes and "12 1+ 12 0"
                // fails, while two inputs with equal frame and mark are allowed.
                ok = Number(button, input.button, 0, battle_buttons::kCount - 1) &&
                     (r.inputs.empty() || r.inputs.back().frame < input.frame ||
                      (r.inputs.back().frame == input.frame &&
                       (r.inputs.back().afterSequences <= input.afterSequences)));
                r.inputs.push_back(input);
            }
        } else {
            BattleResult& result = r.result;
            ok = words.Next(word);
            if (word == "won")
                result.outcome = BattleResult::Outcome::Won;
            else if (word == "lost")
                result.outcome = BattleResult::Outcome::Lost;
            else
                ok = ok && word == "unfinished";
            ok = ok && words.Next(word) && Number<std::uint32_t>(word, result.frames, 0, kMostBattleFrames) &&
                 Int(words, result.playerHealth, 0, 1 << 30) && Int(words, result.enemyHealth, 0, 1 << 30) &&
                 Int(words, result.award, 0, 1 << 30);
            // The inputs are already known to be in frame order, so checking the last one shows
            // that none lies after the battle's end.
            ok = ok && (r.inputs.empty() || r.inputs.back().frame <= result.frames);
        }
        // AtEnd rejects a line with extra words after its last value.
        if (!ok || !words.AtEnd())
            return std::nullopt;
    }
    // Text after the result line makes the whole record invalid.
    if (!text.empty())
        return std::nullopt;
    return r;
}

// One step of 64-bit FNV-1a: xor first, then multiply by the FNV prime, wrapping modulo 2^64. Any
// change here changes every content version.
void ContentHasher::Byte(unsigned char b) {
    hash_ = (hash_ ^ b) * 1099511628211ull;
}

// The closing zero byte marks where a text ends; without it "ab" then "c" would hash the same as
// "a" then "bc".
void ContentHasher::Add(std::string_view text) {
    for (char c : text)
        Byte(static_cast<unsigned char>(c));
    Byte(0);
}

// Shifting out the low byte first gives the same hash on machines of either byte order: 258 feeds
// 2, 1 and six zeros.
void ContentHasher::Add(std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        Byte(static_cast<unsigned char>(bits >> (8 * i)));
}

// Hashes the exact bit pattern, so the smallest change in a value counts, and 0.0 and -0.0 differ.
void ContentHasher::Add(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Add(std::int64_t(bits));
}

// Takes four bits at a time from the top, shifting by 60 for the first digit and 0 for the last.
// Leading zeros are kept, so the length is always 16.
std::string ContentHasher::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 0; i < 16; ++i)
        hex[std::size_t(i)] = kDigits[(hash_ >> (60 - 4 * i)) & 0xf];
    return hex;
}

}  // namespace dh
