#include "scenes/common/SecretFeats.h"

#include "scenes/common/UiFactory.h"

namespace dh {

const std::vector<SecretFeat>& SecretFeat::All() {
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

const SecretFeat* SecretFeat::Of(const std::string& playerKeyCode) {
    for (const SecretFeat& feat : All()) {
        if (playerKeyCode == feat.stem + "_player")
            return &feat;
    }
    return nullptr;
}

}  // namespace dh
