/*
 * Puts a current value against its maximum on a bar as a filled fraction and text.
 */
#include "game/battle/ValueBar.h"

#include <string>

namespace dh {

void ValueBar::ChangeBarFill(int max, int curr) {
    if (BarSprite)
        BarSprite->fillAmount = max == 0 ? 0.0f : float(curr) / float(max);
    if (BarValueText)
        BarValueText->text = std::to_string(curr) + " / " + std::to_string(max);
}

}  // namespace dh
