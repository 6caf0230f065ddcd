#pragma once
// The stored nickname as the leaderboard may take it, and what the board last said of it. A name
// stored by an older build may hold what typing no longer lets in (bytes that are not text,
// control characters, more than 24 letters); the server refuses every upload that carries one,
// so such a name is mended where it is read, and the store keeps the mended one.
#include <string>

namespace dh::SavedNickName {

// Letters (code points) a nickname holds at most; the server refuses longer ones.
inline constexpr int kMaxLetters = 24;

// The nickname of "_nickName", mended (and stored mended, with a log line) when it needed it.
std::string Load();

// The server answered a rank upload of `nickName` with 400 (it took the upload for malformed).
void NoteRefused(const std::string& nickName);
// True once after each refusal of a new name: the profile says it the first time it is shown.
bool TakeRefusalToTell();

}  // namespace dh::SavedNickName
