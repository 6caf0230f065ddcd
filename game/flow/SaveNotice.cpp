/*
 * Start records how the store keeps data and sets banner and text from it; Update polls that state
 * and runs Start again on a change, so the notice can also go away.
 */
#include "game/flow/SaveNotice.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"

namespace dh {

void SaveNotice::Start() {
    PreferenceStore::Keeping keeps = Runtime::Current().Prefs().Keeps();
    // Recorded before the early return below; otherwise Update would run Start again on every
    // frame.
    keeps_ = int(keeps);
    bool show = keeps != PreferenceStore::Keeping::Saved;
    if (Banner)
        Banner->SetActive(show);
    if (!show || !NoticeText)
        return;
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    const char* key = keeps == PreferenceStore::Keeping::ReadOnly ? kReadOnlyKey : kNotReadKey;
    NoticeText->text = language ? language->FindTranslateByKey(key) : std::string(key);
}

void SaveNotice::Update() {
    if (int(Runtime::Current().Prefs().Keeps()) != keeps_)
        Start();
}

void SaveNotice::RemapReferences(const ReferenceMap& map) {
    map.Remap(Banner);
    map.Remap(NoticeText);
}

}  // namespace dh
