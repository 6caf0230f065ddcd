/*
 * Serves the secret characters from the one list GameContent holds: Of returns the first entry
 * with the given key code, and GiveFeats copies the list into the secrets check.
 */
#include "scenes/common/SecretFeats.h"

#include "game/progression/SecretCharsOpenSystem.h"
#include "scenes/content/GameContent.h"

namespace dh::SecretFeats {

const std::vector<SecretDefinition>& All() {
    return GameContent::Get().Secrets();
}

const SecretDefinition* Of(const std::string& playerKeyCode) {
    for (const SecretDefinition& secret : All()) {
        if (secret.character == playerKeyCode)
            return &secret;
    }
    return nullptr;
}

void GiveFeats(SecretCharsOpenSystem& secrets) {
    // Clearing first makes a repeated call replace the groups instead of doubling them.
    secrets.Secrets.clear();
    for (const SecretDefinition& secret : All()) {
        SecretCharsOpenSystem::Secret group;
        group.KeyCode = secret.character;
        group.feat = secret.feat;
        group.needed = secret.needed;
        group.ProgressKey = secret.progressKey;
        secrets.Secrets.push_back(group);
    }
}

}  // namespace dh::SecretFeats
