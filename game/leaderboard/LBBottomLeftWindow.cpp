/*
 * Builds one string out of three translated phrases and two numbers, with the position in green
 * and the player count in orange on the second line.
 */
#include "game/leaderboard/LBBottomLeftWindow.h"

#include "game/common/ThatLanguage.h"
#include "game/leaderboard/LBMarkupEscape.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace dh {

void LBBottomLeftWindow::FillMainText(const std::string& yourPos, const std::string& allPlayersCount) {
    if (!MainText)
        return;
    Scene* scene = GetScene();
    // Without a scene or a language component the phrases come out empty, yet both numbers are
    // still written.
    ThatLanguage* language = scene ? ThatLanguage::InScene(*scene) : nullptr;
    auto translate = [language](const char* key) {
        return language ? language->FindTranslateByKey(key) : std::string();
    };
    // Only the numbers are escaped; the translations go in as they are, so markup in them stays
    // markup.
    MainText->text = translate("8_addon_help_bottom_window_main_text_1") + " <color=#4dac26>#" +
                     LBMarkupEscape::Escape(yourPos) + "</color> " +
                     translate("8_addon_help_bottom_window_main_text_2") + "\n" +
                     translate("8_addon_help_bottom_window_main_text_3") + " <color=#e66101>#" +
                     LBMarkupEscape::Escape(allPlayersCount) + "</color>";
}

void LBBottomLeftWindow::RemapReferences(const ReferenceMap& map) {
    map.Remap(MainText);
}

}  // namespace dh
