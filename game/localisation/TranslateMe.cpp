#include "game/localisation/TranslateMe.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

void TranslateMe::Start() {
    Text* text = GetObject().Get<Text>();
    if (!text)
        return;
    ThatLanguage* store = ThatLanguage::InScene(*GetScene());
    std::string words = store ? store->FindTranslateByKey(keyWord) : std::string();
    if (!fit) {
        text->text = std::move(words);
        return;
    }
    // A cut is logged by the fitting itself, as every cut of a shown text is.
    TextFit::Show(*text, authoredSize_, words);
}

}  // namespace dh
