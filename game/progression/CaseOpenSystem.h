#pragma once
// The case screen: draws, when the screen opens, the character whose card the next case holds
// (one not yet opened), and on the case button spends one case, adds that card, plays the
// opening that reveals whose card it is and how many of them the player now has, and reopens
// the screen 3.25 seconds later so that the next case is drawn. Without a case the buttons are
// shown disabled.
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class Button;
class Image;
class Object;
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

    void Start() override;
    void LoadCaseNewCharacter();
    void OpenCaseButtonClicked();
    void ResetCasesCountText();

    void RemapReferences(const ReferenceMap& map) override;

private:
    Sequence PlayOpenSoundLater();
};

}  // namespace dh
