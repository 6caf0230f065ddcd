/*
 * Builds the opened-characters caption as one string of two translated pieces and two numbers,
 * each number inside its own colour tag. The caller passes the total first and the opened count
 * second, while the text prints them the other way round.
 */
#include "game/collection/CharactersProgressBar.h"

#include <string>

#include "game/common/ThatLanguage.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace dh {

void CharactersProgressBar::SetNewProgressValue(int allChars, int currChars) {
    if (!ProgressText)
        return;
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    // Without a language component both captions are empty and the numbers still appear.
    auto translate = [&](const char* key) {
        return language ? language->FindTranslateByKey(key) : std::string();
    };
    ProgressText->text = translate("3_characters_count_window_main_text_1") + " <color=#7eec49>" +
                         std::to_string(currChars) + "</color> " +
                         translate("3_characters_count_window_main_text_2") + " <color=#14aaf5>" +
                         std::to_string(allChars) + "</color>";
}

void CharactersProgressBar::RemapReferences(const ReferenceMap& map) {
    map.Remap(ProgressText);
}

}  // namespace dh
