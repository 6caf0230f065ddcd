#pragma once
// The case screen: draws, when the screen opens, the character whose card the next case holds
// (one not yet opened), and on the case button spends one case, adds that card, plays the
// opening that reveals whose card it is and how many of them the player now has, and reopens
// the screen 3.25 seconds later so that the next case is drawn. Without a case the buttons are
// shown disabled.
//
// A case's character is progress: with a case to open, the screen takes a progress number and
// draws from that number's seed (DrawCaseCharacter), and the opening keeps its progress event
// in the group that spends the case and adds the card. A screen left without opening leaves the
// number unused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/Sequence.h"

namespace dh {

class Button;
class Image;
class Object;
class PreferenceStore;
class Text;

class CaseOpenSystem : public Component {
public:
    // Shown instead of the buttons once every character is opened.
    Object* AllCharsImage = nullptr;
    Button* CaseOpenButton = nullptr;
    // Hidden and disabled together with the case button; what it does is up to the screen.
    Button* AdCaseOpenButton = nullptr;
    // The drawn character's icon; its first child is the closed-card cover.
    Image* NewCharacterIcon = nullptr;
    // The opponent template of the drawn character; nullptr when nothing could be drawn.
    Object* MainCaseObject = nullptr;
    Text* CaseCountText = nullptr;
    // Shown while there is no case to open: how to get one.
    Object* NoCaseNotice = nullptr;
    // On the revealed card: the fighter's name and its card count after the opening ("2 / 4").
    Text* NewCharacterNameText = nullptr;
    Text* NewCharacterCardCountText = nullptr;
    // The content version a case's progress event carries: the battles' (the screen's builder
    // knows it).
    std::string ContentVersion;

    // The character a case holds: one draw from `draws` (seeded with the case's ProgressSeed)
    // among the characters of `enemies` (opponent key codes) not opened yet. The player key code,
    // "" when every one is opened. The leaderboard checks a case with the same rule.
    static std::string DrawCaseCharacter(RandomGenerator& draws, PreferenceStore& store,
                                         const std::vector<std::string>& enemies);
    // Spends one case and adds a card of `playerKey`, as one change; false (nothing written) when
    // there is no case to spend.
    static bool OpenCase(PreferenceStore& store, const std::string& playerKey);

    void Start() override;
    void LoadCaseNewCharacter();
    void OpenCaseButtonClicked();
    void ResetCasesCountText();

    void RemapReferences(const ReferenceMap& map) override;

private:
    Sequence PlayOpenSoundLater();
    // The number taken for the case drawn now; none while there is no case to open.
    std::optional<std::uint64_t> progressNumber_;
};

}  // namespace dh
