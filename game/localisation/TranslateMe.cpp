#include "game/localisation/TranslateMe.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Log.h"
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
    TextFit::Show(*text, authoredSize_, words);
    if (text->text != words)
        Log::Write("the translation of " + keyWord + " is cut to fit its box");
}

}  // namespace dh
