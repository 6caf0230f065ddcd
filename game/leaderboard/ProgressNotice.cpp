/*
 * Chooses at most one notice for this component to show. Start hides the banner, lets Update ask
 * ProgressRun for news from the board, and looks for an old save only if there was none. Update
 * then keeps asking until something is said. Both end in Say, whose saying_ flag blocks any
 * further notice.
 */
#include "game/leaderboard/ProgressNotice.h"

#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/leaderboard/ProgressRun.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

bool ProgressNotice::IsOldSave(PreferenceStore& prefs) {
    // A save with 3 battles counted and no progress start is old; once the key exists, the counts
    // no longer matter.
    if (prefs.TypeOf(saved::kProgressStart) != PreferenceStore::KeyType::Absent)
        return false;
    return saved::ReadCount(prefs, saved::kAllBattlesCount) > 0 ||
           saved::ReadCount(prefs, saved::kCaseCount) > 0;
}

void ProgressNotice::Start() {
    if (Banner)
        Banner->SetActive(false);
    // What the board said weighs more: an old save hears its news on the next start.
    Update();
    // Returns before kOldSaveChecked is written, which is what leaves the old save check for a
    // later start.
    if (saying_)
        return;
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt(saved::kOldSaveChecked) == 1)
        return;
    if (IsOldSave(prefs)) {
        Say(kOldSaveKey);
        Log::Write(
            "leaderboard: this save's progress came before the board replayed battles; its fighters "
            "stay and the board counts what is won from now on");
    }
    // Written whether or not the save was old, so a new save is not taken for an old one later.
    prefs.WriteInt(saved::kOldSaveChecked, 1);
}

void ProgressNotice::Update() {
    // What the board said is told once, here or on a later screen, over nothing else being said.
    if (saying_)
        return;
    // Uses Find rather than Of, so looking for news creates no state; it may appear on a later
    // frame.
    ProgressRun* run = ProgressRun::Find(*GetScene());
    if (!run)
        return;
    switch (run->TakeNotice()) {
        case ProgressRun::Notice::NeedsUpdate:
            Say(kUpdateKey);
            break;
        case ProgressRun::Notice::NotOwner:
            Say(kNotOwnerKey);
            break;
        case ProgressRun::Notice::None:
            break;
    }
}

void ProgressNotice::Say(const char* key) {
    // Set before the widgets are checked and not cleared in this class, so the notice counts as
    // said even without a banner.
    saying_ = true;
    if (Banner)
        Banner->SetActive(true);
    if (NoticeText) {
        const ThatLanguage* language = ThatLanguage::InScene(*GetScene());
        TextFit::Show(*NoticeText, size_, language ? language->FindTranslateByKey(key) : std::string(key));
    }
}

void ProgressNotice::RemapReferences(const ReferenceMap& map) {
    map.Remap(Banner);
    map.Remap(NoticeText);
}

}  // namespace dh
