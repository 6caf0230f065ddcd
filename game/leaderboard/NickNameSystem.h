#pragma once
// The player's nickname on the profile screen: shows the stored one, and stores what the player
// typed when the confirm button is pressed, then returns to the main menu. The nickname is shown
// as typed, never read as markup, and fitted to its box by drawn width. A stored name that is no
// longer a valid one is mended as it is shown (SavedNickName).
#include "platform/core/Component.h"

namespace dh {

class InputField;
class Text;

class NickNameSystem : public Component {
public:
    InputField* NameInputField = nullptr;
    Text* YourNameText = nullptr;
    // One line, shown once after the leaderboard refused the name's upload (hidden otherwise).
    Text* RefusedText = nullptr;

    // Shows the stored nickname.
    void Start() override;
    // Stores the input's text as it is (empty included) and opens the main menu.
    void ApplyNewName();

    void RemapReferences(const ReferenceMap& map) override;

private:
    void DisplayYourName();

    // The name's size as the screen authored it; a long name is fitted to its box from there.
    float nameSize_ = 0;
    float refusedSize_ = 0;
};

}  // namespace dh
