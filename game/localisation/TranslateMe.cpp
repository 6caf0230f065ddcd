#include "game/localisation/TranslateMe.h"

#include "game/common/ThatLanguage.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace dh {

void TranslateMe::Start() {
    Text* text = GetObject().Get<Text>();
    if (!text)
        return;
    ThatLanguage* store = ThatLanguage::InScene(*GetScene());
    text->text = store ? store->FindTranslateByKey(keyWord) : std::string();
}

}  // namespace dh
