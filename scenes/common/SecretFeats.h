#pragma once
// The secret characters as the screens use them, from content/secrets.json: the secrets screen
// lays out one column for each, the collection screen names the feat on a secret character's
// closed card, and the outcome windows' check opens them, so all three always say the same.
#include <string>
#include <vector>

#include "scenes/content/SecretsLoader.h"

namespace dh {

class SecretCharsOpenSystem;

namespace SecretFeats {

// In the order of secrets.json.
const std::vector<SecretDefinition>& All();
// The feat of a player key code, or nullptr for a character that opens by cards.
const SecretDefinition* Of(const std::string& playerKeyCode);
// Gives the secrets check one group for each secret character, in the file's order, with its
// feat; the secrets screen adds the widgets.
void GiveFeats(SecretCharsOpenSystem& secrets);

}  // namespace SecretFeats
}  // namespace dh
