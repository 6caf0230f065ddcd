#pragma once
// Reads content/secrets.json: the secret characters, the feat that opens each and the words and
// badge the screens show for it. Every secret character of characters.json has exactly one entry,
// and the list is no longer than the secrets screen has columns for; anything else is reported as
// "file:line: message" and, where it cannot be used, left out.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/core/Vec.h"
#include "scenes/content/CharacterDefinition.h"

namespace dh {

class PictureLibrary;

struct SecretDefinition {
    using Feat = SecretCharsOpenSystem::Feat;
    std::string character;  // the secret character's player key code
    Feat feat = Feat::Wins;
    int needed = 0;
    std::string badge;        // picture of the feat's badge
    std::string textKey;      // "Win 30 battles"
    std::string progressKey;  // "{0} / {1} wins"
    Color accent = Color::White();
    int line = 0;
};

class SecretsLoader {
public:
    // The secrets screen's columns.
    static constexpr int MostSecrets = 4;

    // `pictures` may be null to skip the art checks.
    SecretsLoader(const std::vector<CharacterDefinition>& characters, const PictureLibrary* pictures)
        : characters_(characters), pictures_(pictures) {}

    // Reads <contentDir>/secrets.json.
    void LoadFolder(const std::filesystem::path& contentDir);
    void LoadText(std::string_view text, const std::string& fileName);

    const std::vector<SecretDefinition>& Secrets() const { return secrets_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    void Warn(std::string line);

    const std::vector<CharacterDefinition>& characters_;
    const PictureLibrary* pictures_;
    std::vector<SecretDefinition> secrets_;
    std::vector<std::string> warnings_;
    std::string fileName_ = "secrets.json";
};

}  // namespace dh
