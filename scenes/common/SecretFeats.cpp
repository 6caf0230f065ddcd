/*
 * Keeps one table of three feats and derives the player key codes from it on demand, as stem plus
 * saved::kPlayerSuffix. Lookup by code and the filling of the secrets check both use that same
 * derivation, so they cannot disagree.
 */
#include "scenes/common/SecretFeats.h"

#include "game/common/SavedData.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "scenes/common/UiFactory.h"

namespace dh {

const std::vector<SecretFeat>& SecretFeat::All() {
    // Built on the first call and kept for the whole run, so pointers returned by Of() stay valid.
    static const std::vector<SecretFeat> feats = {
        {"char31", "badge_wins", "6_secret_char01_text", "6_secret_char01_progress", UiFactory::Red},
        {"char32",
         "badge_level",
         "6_secret_char02_text",
         "6_secret_char02_progress",
         {0.557f, 0.357f, 0.839f, 1}},
        {"char33", "badge_battles", "6_secret_char03_text", "6_secret_char03_progress", UiFactory::Blue},
    };
    return feats;
}

std::string SecretFeat::PlayerKeyCode() const {
    return stem + std::string(saved::kPlayerSuffix);
}

const SecretFeat* SecretFeat::Of(const std::string& playerKeyCode) {
    for (const SecretFeat& feat : All()) {
        if (playerKeyCode == feat.PlayerKeyCode())
            return &feat;
    }
    return nullptr;
}

void SecretFeat::GiveKeyCodes(SecretCharsOpenSystem& secrets) {
    const std::vector<SecretFeat>& feats = All();
    // Rows are matched to groups by position alone, so reordering the table would change which
    // feat opens which character.
    secrets.Char01KeyCode = feats[0].PlayerKeyCode();
    secrets.Char02KeyCode = feats[1].PlayerKeyCode();
    secrets.Char03KeyCode = feats[2].PlayerKeyCode();
}

}  // namespace dh
