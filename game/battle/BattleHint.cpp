/*
 * Puts up one translated line and takes it down when its time runs out. Show restarts the timer on
 * every call, and Update does the hiding.
 */
#include "game/battle/BattleHint.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace dh {

void BattleHint::Show(const std::string& key) {
    if (!HintText)
        return;
    std::string shown;
    if (const ThatLanguage* language = ThatLanguage::InScene(*GetScene()))
        shown = language->FindTranslateByKey(key);
    HintText->text = shown.empty() ? key : shown;
    (Shown ? *Shown : HintText->GetObject()).SetActive(true);
    shownKey_ = key;
    left_ = ShowSeconds;
}

void BattleHint::Update() {
    // Once the time is spent nothing more is touched, so the line is hidden a single time per
    // hint.
    if (left_ <= 0)
        return;
    left_ -= Time::DeltaTime();
    if (left_ <= 0 && HintText) {
        (Shown ? *Shown : HintText->GetObject()).SetActive(false);
        shownKey_.clear();
    }
}

void BattleHint::RemapReferences(const ReferenceMap& map) {
    map.Remap(HintText);
    map.Remap(Shown);
}

}  // namespace dh
