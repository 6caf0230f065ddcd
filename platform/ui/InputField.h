#pragma once
// A one-line text input. It owns the text; its text component shows it (as typed, never as
// markup) and its placeholder shows while it is empty. The player focuses it with a tap, types
// at the end (a caret blinks there), deletes with Backspace and ends the edit with Enter (which
// also submits it), Escape or a tap elsewhere. The limit counts code points. A text wider than its box is
// shown smaller, then cut (TextFit), keeping its end in view while it is being typed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"
#include "platform/ui/TextAction.h"

namespace dh {

class Text;
class Image;

class InputField : public Component {
public:
    std::string text;
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    Image* targetGraphic = nullptr;  // tinted like a button's when not interactable
    int characterLimit = 0;          // 0: no limit
    bool interactable = true;
    std::vector<TextAction> onValueChanged;
    std::vector<TextAction> onEndEdit;
    // After onEndEdit, when the edit was ended with Enter (not a tap elsewhere nor Escape): what
    // the input's own button would do, such as applying a name.
    std::vector<TextAction> onSubmit;
    Color caretColor{1, 1, 1, 1};
    Color disabledColor{0.55f, 0.55f, 0.55f, 0.6f};

    // The player replaces the whole text and finishes (a script's "type"): control characters
    // are dropped, the limit applied, onValueChanged runs when the text changed, then onEndEdit.
    // False when the input is inactive or not interactable.
    bool SetTextFromPlayer(std::string_view typed);
    // Code changes the text: the limit applies, no handler runs.
    void SetTextWithoutNotify(std::string_view value);

    // Typing while focused.
    bool Focus();
    bool Focused() const { return focused_; }
    void InsertFromPlayer(std::string_view typed);
    void BackspaceFromPlayer();
    // Ends the edit (Enter, a tap elsewhere, Escape); runs onEndEdit if it was focused.
    void EndEdit();
    // Enter: ends the edit, then runs onSubmit if it was focused.
    void Submit();

    bool IsInteractable() const;
    // Brings the text component and placeholder in line with `text` (also done every frame, so
    // code may assign `text` directly).
    void SyncDisplay();

    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    std::string Limited(std::string_view value) const;
    void Changed(const std::string& before);

    bool focused_ = false;
    // The text component's authored size, and which one was last fitted to show what.
    float textSize_ = 0;
    const Text* fittedFor_ = nullptr;
    std::string fittedText_;
    bool fittedFocused_ = false;
};

}  // namespace dh
