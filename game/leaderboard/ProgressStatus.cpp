/*
 * Draws the verified score and the count of waiting battles into two text widgets and keeps them
 * current by polling. Each Update compares the run's change counter and the offline state with the
 * values the last Show kept, and draws again only when one differs. Both lines are built from a
 * translation whose {0} takes the number.
 */
#include "game/leaderboard/ProgressStatus.h"

#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/leaderboard/ProgressRun.h"
#include "game/leaderboard/ProgressSend.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

namespace {

// Without a language store or a translation the bare value is returned, so the number still shows.
// Only the first {0} is replaced: "Score: {0}" with 380 gives "Score: 380", and words without a
// {0} come back without the number.
std::string Filled(const ThatLanguage* language, const char* key, const std::string& value) {
    std::string words = language ? language->FindTranslateByKey(key) : std::string();
    if (words.empty())
        return value;
    if (std::size_t at = words.find("{0}"); at != std::string::npos)
        words.replace(at, 3, value);
    return words;
}

}  // namespace

std::string ProgressStatus::VerifiedScoreShown(PreferenceStore& prefs) {
    // Before the board has taken any of this save's battles it has verified nothing: 0.
    return std::to_string(saved::ReadCount(prefs, saved::kVerifiedScore));
}

std::string ProgressStatus::WaitingWords(const ThatLanguage* language, int count, bool offline) {
    if (count <= 0)
        return std::string();
    const char* key = count == 1 ? (offline ? kOneWaitingOfflineKey : kOneWaitingKey)
                                 : (offline ? kWaitingOfflineKey : kWaitingKey);
    return Filled(language, key, std::to_string(count));
}

void ProgressStatus::Start() {
    Show();
}

bool ProgressStatus::Offline() const {
    const ProgressRun* run = ProgressRun::Find(*GetScene());
    // Either source is enough; a scene with neither a run nor a sign counts as online.
    return (run && run->offline) || (UnreachableSign && UnreachableSign->ActiveSelf());
}

void ProgressStatus::Update() {
    const ProgressRun* run = ProgressRun::Find(*GetScene());
    if ((run && run->changes != shownChanges_) || Offline() != shownOffline_)
        Show();
}

void ProgressStatus::Show() {
    Scene& scene = *GetScene();
    const ProgressRun* run = ProgressRun::Find(scene);
    // Both values are kept on each drawing, or Update would find the same difference and draw
    // again every time.
    shownChanges_ = run ? run->changes : 0;
    shownOffline_ = Offline();
    PreferenceStore& prefs = Runtime::Current().Prefs();
    const ThatLanguage* language = ThatLanguage::InScene(scene);
    if (ScoreText)
        TextFit::Show(*ScoreText, scoreSize_, Filled(language, kScoreKey, VerifiedScoreShown(prefs)));
    if (WaitingText) {
        std::string words = WaitingWords(language, ProgressOutbox(prefs).Count(), shownOffline_);
        WaitingText->GetObject().SetActive(!words.empty());
        if (!words.empty())
            TextFit::Show(*WaitingText, waitingSize_, words);
    }
}

void ProgressStatus::RemapReferences(const ReferenceMap& map) {
    map.Remap(ScoreText);
    map.Remap(WaitingText);
    map.Remap(UnreachableSign);
}

}  // namespace dh
