#pragma once
// The secret characters and the feats that open them (so many wins, a character at such a level,
// so many battles; the content says which and how many). At the end of every battle the outcome
// windows ask it to open whatever has just been earned; on the secrets screen it shows each
// feat's badge and its character lit, or dark with a silhouette while the feat is still ahead,
// and how far the player has come towards it.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Object;
class Text;

class SecretCharsOpenSystem : public Component {
public:
    // What a feat counts.
    enum class Feat {
        // Battles won ("_winBattlesCount").
        Wins,
        // The highest shown level of any player character.
        Level,
        // Battles fought, won or lost ("_allBattlesCount").
        Battles,
    };
    // One secret character: the feat that opens it and, on the secrets screen, how it shows.
    struct Secret {
        std::string KeyCode;
        Feat feat = Feat::Wins;
        int needed = 0;
        // The feat's badge; its first child is the mark shown while the feat is not met.
        Image* LevelImage = nullptr;
        // The character's figure, drawn by sprites.
        Object* Figure = nullptr;
        // "12 / 30 wins": filled from the translation of ProgressKey, "{0}" the count so far (at
        // most `needed`) and "{1}" `needed`, and fitted to its box by drawn width.
        Text* ProgressText = nullptr;
        std::string ProgressKey;
    };
    std::vector<Secret> Secrets;

    // Opens every secret character whose feat is met and that has no card yet; true when this
    // call opened at least one.
    bool GameSceneCharOpenChecker();
    // The key codes the last GameSceneCharOpenChecker() opened, in the order of Secrets.
    const std::vector<std::string>& OpenedByLastCheck() const { return openedByLastCheck_; }

    // On the secrets screen only: shows and, where earned, opens every secret character.
    void Start() override;
    // Shows, and where earned opens, the secret character at `index`.
    void CheckSecret(std::size_t index);

    void RemapReferences(const ReferenceMap& map) override;

private:
    int HighestLevel() const;
    // How far the player has come towards the feat: the count it compares with `needed`.
    int Progress(const Secret& secret) const;
    bool FeatMet(const Secret& secret) const { return Progress(secret) >= secret.needed; }
    void ShowProgress(Text* text, float& authoredSize, const std::string& key, int done, int needed);
    static void ShowGroup(bool featMet, Image* badge, Object* figure, const std::string& keyCode);

    // The progress texts' sizes as the screen authored them, taken at the first fill.
    std::vector<float> progressSizes_;
    std::vector<std::string> openedByLastCheck_;
};

}  // namespace dh
