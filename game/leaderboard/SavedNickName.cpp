#include "game/leaderboard/SavedNickName.h"

#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Utf8.h"

namespace dh::SavedNickName {

namespace {
// What the board refused this run. The profile says it once; a name refused again after that is
// not news, a new one is.
struct Refusal {
    std::string name;
    bool refused = false;
    bool told = false;
};
Refusal& LastRefusal() {
    static Refusal refusal;
    return refusal;
}
}  // namespace

std::string Load() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    std::string stored = prefs.ReadString(saved::kNickName);
    std::string mended = Utf8::Truncate(Utf8::CleanTyped(stored), std::size_t(kMaxLetters));
    if (mended != stored) {
        Log::Write("nickname: the saved name held " + std::to_string(stored.size() - mended.size()) +
                   " bytes a name may not have (not text, control characters or past 24 letters); "
                   "it is kept mended");
        prefs.WriteString(saved::kNickName, mended);
    }
    return mended;
}

void NoteRefused(const std::string& nickName) {
    Refusal& last = LastRefusal();
    if (last.refused && last.name == nickName)
        return;
    last = {nickName, true, false};
}

bool TakeRefusalToTell() {
    Refusal& last = LastRefusal();
    if (!last.refused || last.told)
        return false;
    last.told = true;
    return true;
}

}  // namespace dh::SavedNickName
