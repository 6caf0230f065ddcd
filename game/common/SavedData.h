#pragma once
// Everything the game keeps in the preference store, in one place: the names of the keys, how a
// character's keys are made from its key code, and the few numbers whose meaning is stored. These
// names are on players' disks: renaming one silently loses every player's value, so a key is
// only ever added. The test that lists every key the game writes guards them.
//
// The order of characters is saved data too: a character's avatar number (stored under
// kCurrentCharAvatarNumber and sent to the leaderboard) is its place in the player list of
// content/characters.json, so that list only ever grows at its end.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace dh {
class PreferenceStore;
}

namespace dh::saved {

// --- keys of the whole game
inline constexpr const char* kAllDataClearFlag = "_allDataClearFlag";  // 1 once the first-run wipe ran
inline constexpr const char* kFirstTimeSetSettings = "_firstTimeSetSettings";
inline constexpr const char* kSoundsIsOn = "_soundsIsOn";  // 1: sound effects play
inline constexpr const char* kMusicIsOn = "_musicIsOn";    // 1: music plays
inline constexpr const char* kFirstTimeLanguageDetecting = "_firstTimeLanguageDetecting";
inline constexpr const char* kLanguage = "_language";          // a language code (Languages.h)
inline constexpr const char* kPlayerGuided = "_playerGuided";  // 1 once the help was seen
// 1 once the first battle's guide to its buttons was shown; never written back to 0.
inline constexpr const char* kBattleGuideSeen = "_battleGuideSeen";
inline constexpr const char* kMyPlayer = "_myPlayer";  // key code of the selected fighter
inline constexpr const char* kCurrentCharAvatarNumber = "_currentCharAvatarNumber";
inline constexpr const char* kCaseCount = "_caseCount";  // unopened cases
inline constexpr const char* kWinBattlesCount = "_winBattlesCount";
inline constexpr const char* kAllBattlesCount = "_allBattlesCount";
inline constexpr const char* kId = "_id";  // leaderboard identity
// The secret the leaderboard binds the id to with its first upload (IDSystem::Secret): 32
// hexadecimal digits from the system's random source. Only the rank upload reads it; its name
// ends in "Secret", so no tool that lists the store shows it (PreferenceStore::IsSecretKey).
inline constexpr const char* kIdSecret = "_idSecret";
inline constexpr const char* kNickName = "_nickName";
inline constexpr const char* kLbScore = "_lbScore";
// The battle records waiting to be sent, oldest first (BattleRecordQueue): the number of the
// oldest kept and the number the next one gets; record n is in "_battleRecord_<n mod slots>".
inline constexpr const char* kBattleRecordFirst = "_battleRecordFirst";
inline constexpr const char* kBattleRecordNext = "_battleRecordNext";
inline constexpr const char* kBattleRecordSlotPrefix = "_battleRecord_";
// Progress events (ProgressEvent.h): the number the next event gets, and the save's progress
// keys as they stood when it took its first number (ProgressSnapshotText), the starting point
// the leaderboard counts from.
inline constexpr const char* kProgressNumber = "_progressNumber";
inline constexpr const char* kProgressStart = "_progressStart";
// The score the leaderboard computed from the battles it replayed, as its last answer to an
// upload of them gave it (ProgressSend). Absent until the board has taken one of this save's
// events; only the board's answers write it.
inline constexpr const char* kVerifiedScore = "_verifiedScore";
// 1 once the main menu has looked whether the save had progress from before the board replayed
// battles, and if it had, told the player that its fighters stay and the board counts what is won
// from then on (ProgressNotice). Written on the first start that has the check, so a save that
// starts fresh is never taken for an old one.
inline constexpr const char* kOldSaveChecked = "_oldSaveChecked";

// --- characters
// A character has two key codes, "<stem>_player" for its player template and "<stem>_enemy" for
// its opponent template. All of its saved values live under the player key code.
inline constexpr std::string_view kPlayerSuffix = "_player";
inline constexpr std::string_view kEnemySuffix = "_enemy";

// The character every store starts with, opened and selected.
inline constexpr const char* kStartingCharacter = "char42_player";

// A character's card count is stored under its player key code itself; at this many cards the
// character is opened (playable, and its cards no longer drop).
inline constexpr int kOpenedCardCount = 4;
inline constexpr bool IsOpened(int cardCount) {
    return cardCount >= kOpenedCardCount;
}
// How much of a character's cover one card takes away.
inline constexpr float kCoverPerCard = 1.0f / float(kOpenedCardCount);

// "char07_enemy" -> "char07_player". "" for anything that is not an opponent key code, so that a
// damaged key code never reads or writes a stray key.
std::string PlayerKeyOf(std::string_view enemyKeyCode);
// "char07_player" -> "char07_enemy"; "" for anything that is not a player key code.
std::string EnemyKeyOf(std::string_view playerKeyCode);

// The keys of a character, from its player key code.
inline std::string CardCountKey(std::string_view playerKeyCode) {
    return std::string(playerKeyCode);
}
inline std::string XpKey(std::string_view playerKeyCode) {
    return std::string(playerKeyCode) + "_xp";
}
inline std::string LevelKey(std::string_view playerKeyCode) {
    return std::string(playerKeyCode) + "_lvl";
}

// --- numbers read from the store
// A saved number is only taken within its meaningful range: a damaged or edited save must not
// give a fighter millions of health or wrap a sum around. The store itself is left as it is.

// The last level index whose threshold (50 × 2^index) still fits an int; no player reaches it.
inline constexpr int kMaxLevelIndex = 25;

// a + b, computed wide and held within [low, high]: every sum of saved numbers goes through it.
int ClampedSum(std::int64_t a, std::int64_t b, int low = 0, int high = INT_MAX);

// A count (cards, cases, battles, experience): below 0 reads as 0.
int ReadCount(PreferenceStore& store, std::string_view key);
// A character's card count.
int ReadCardCount(PreferenceStore& store, std::string_view playerKeyCode);
// A character's level index, within 0..kMaxLevelIndex.
int ReadLevelIndex(PreferenceStore& store, std::string_view playerKeyCode);
// Adds to a count, held within 0..INT_MAX.
void AddToCount(PreferenceStore& store, std::string_view key, int amount);

}  // namespace dh::saved
