#pragma once
// The three secret characters and the feats that open them: 30 wins, any character at level 5,
// 150 battles. At the end of every battle the outcome windows ask it to open whatever has just
// been earned; on the secrets screen it shows each feat's badge and its character lit, or dark
// with a silhouette while the feat is still ahead, and how far the player has come towards it.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Object;
class Text;

class SecretCharsOpenSystem : public Component {
public:
    // Each badge's first child is the mark shown while its feat is not met.
    Image* Char01LevelImage = nullptr;
    Object* Char01Object = nullptr;
    std::string Char01KeyCode;
    Image* Char02LevelImage = nullptr;
    Object* Char02Object = nullptr;
    std::string Char02KeyCode;
    Image* Char03LevelImage = nullptr;
    Object* Char03Object = nullptr;
    std::string Char03KeyCode;
    // "12 / 30 wins": filled from the translation of the key, "{0}" the count so far (at most
    // the feat's) and "{1}" the feat's, and fitted to its box by drawn width.
    Text* Char01ProgressText = nullptr;
    Text* Char02ProgressText = nullptr;
    Text* Char03ProgressText = nullptr;
    std::string Char01ProgressKey;
    std::string Char02ProgressKey;
    std::string Char03ProgressKey;

    // Opens every secret character whose feat is met and that has no card yet; true when this
    // call opened at least one.
    bool GameSceneCharOpenChecker();

    // On the secrets screen only: shows and, where earned, opens the three characters.
    void Start() override;
    void CheckChar01();
    void CheckChar02();
    void CheckChar03();

    void RemapReferences(const ReferenceMap& map) override;

private:
    int HighestLevel() const;
    void ShowProgress(Text* text, float& authoredSize, const std::string& key, int done, int needed);
    bool WinsFeatMet() const;
    bool LevelFeatMet() const;
    bool BattlesFeatMet() const;
    static void ShowGroup(bool featMet, Image* badge, Object* figure, const std::string& keyCode);

    // The progress texts' sizes as the screen authored them, taken at the first fill.
    float char01ProgressSize_ = 0, char02ProgressSize_ = 0, char03ProgressSize_ = 0;
};

}  // namespace dh
