#pragma once
// The three secret characters as the screens show them: the feat that opens each (its badge,
// the words for it and for the progress towards it) and the colour of its column. The secrets
// screen lays out its columns from this list and the collection screen names the feat on a
// secret character's closed card, so the two always say the same. It is the one list of which
// characters are secret: the outcome windows and the secrets screen take their key codes here.
#include <string>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

class SecretCharsOpenSystem;

struct SecretFeat {
    std::string stem;         // the character's key stem
    std::string badge;        // picture of the feat's badge
    std::string featKey;      // "Win 30 battles"
    std::string progressKey;  // "{0} / {1} wins"
    Color accent;

    std::string PlayerKeyCode() const;

    // In the order of SecretCharsOpenSystem's groups: 30 wins, any fighter at level 5, 150 battles.
    static const std::vector<SecretFeat>& All();
    // The feat of a player key code, or nullptr for a character that opens by cards.
    static const SecretFeat* Of(const std::string& playerKeyCode);
    // Tells the secrets check which character each of its three groups opens.
    static void GiveKeyCodes(SecretCharsOpenSystem& secrets);
};

}  // namespace dh
