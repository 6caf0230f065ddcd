/*
 * Copies the language store's fallback notice to the text and shows the banner only when there is
 * one; it is read once, so the notice must be set before Start runs.
 */
#include "game/localisation/LanguageNotice.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace dh {

void LanguageNotice::Start() {
    const ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    std::string notice = language ? language->FallbackNotice() : std::string();
    if (Banner)
        Banner->SetActive(!notice.empty());
    if (NoticeText)
        NoticeText->text = notice;
}

void LanguageNotice::RemapReferences(const ReferenceMap& map) {
    map.Remap(Banner);
    map.Remap(NoticeText);
}

}  // namespace dh
