/*
 * Applies edits to the text, keeps the widgets in step with it and runs the handlers. Text from
 * the player passes through Limited, then Changed, which refreshes the display and notifies;
 * SetTextWithoutNotify only refreshes. Focus opens an edit, InsertFromPlayer and
 * BackspaceFromPlayer work only within it, and EndEdit or Submit closes it, while
 * SetTextFromPlayer needs no focus.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Utf8.h"

namespace dh {

bool InputField::IsInteractable() const {
    return interactable && Enabled() && ObjectPtr() && GetObject().ActiveInHierarchy();
}

std::string InputField::Limited(std::string_view value) const {
    std::string clean = Utf8::CleanTyped(value);
    if (characterLimit > 0)
        return Utf8::Truncate(clean, std::size_t(characterLimit));
    return clean;
}

void InputField::Changed(const std::string& before) {
    SyncDisplay();
    if (text == before)
        return;
    // Loops over a copy, because a handler that adds or removes handlers would invalidate
    // iteration over the member.
    std::vector<TextAction> handlers = onValueChanged;
    for (const TextAction& h : handlers)
        h(text);
}

bool InputField::SetTextFromPlayer(std::string_view typed) {
    if (!IsInteractable())
        return false;
    std::string before = text;
    text = Limited(typed);
    Changed(before);
    focused_ = false;
    std::vector<TextAction> handlers = onEndEdit;
    for (const TextAction& h : handlers)
        h(text);
    return true;
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    // CleanTyped is not applied here, so text set by code is only cut to length.
    text = characterLimit > 0 ? Utf8::Truncate(value, std::size_t(characterLimit)) : std::string(value);
    SyncDisplay();
}

bool InputField::Focus() {
    if (!IsInteractable())
        return false;
    focused_ = true;
    return true;
}

void InputField::InsertFromPlayer(std::string_view typed) {
    if (!focused_ || !IsInteractable())
        return;
    std::string before = text;
    // The limit covers the joined text: with a limit of 5, "abcd" plus "xyz" becomes "abcdx".
    text = Limited(text + std::string(typed));
    Changed(before);
}

void InputField::BackspaceFromPlayer() {
    if (!focused_ || !IsInteractable() || text.empty())
        return;
    std::string before = text;
    text = Utf8::DropLast(text);
    Changed(before);
}

void InputField::EndEdit() {
    if (!focused_)
        return;
    // Cleared before the handlers run, so an EndEdit call from one of them returns at once.
    focused_ = false;
    std::vector<TextAction> handlers = onEndEdit;
    for (const TextAction& h : handlers)
        h(text);
}

void InputField::Submit() {
    // Checked before EndEdit, which clears the flag.
    if (!focused_)
        return;
    EndEdit();
    std::vector<TextAction> handlers = onSubmit;
    for (const TextAction& h : handlers)
        h(text);
}

void InputField::SyncDisplay() {
    if (textComponent) {
        textComponent->richText = false;
        // Fitted to its box again only when what it shows changes. A text too long even at the
        // smallest size is cut away from the caret: its end stays in view while it is typed.
        if (fittedFor_ != textComponent || text != fittedText_ || focused_ != fittedFocused_) {
            // Focus counts as a change too, since it decides which end of an overlong text stays
            // visible.
            TextFit::Show(*textComponent, textSize_, text, {},
                          focused_ ? TextFit::Keep::End : TextFit::Keep::Start);
            fittedFor_ = textComponent;
            fittedText_ = text;
            fittedFocused_ = focused_;
        }
    }
    if (placeholder && placeholder->Enabled() != text.empty())
        placeholder->SetEnabled(text.empty());
}

void InputField::Update() {
    SyncDisplay();
    // Focus dropped here does not run onEndEdit.
    if (focused_ && !IsInteractable())
        focused_ = false;
}

void InputField::RemapReferences(const ReferenceMap& map) {
    map.Remap(textComponent);
    map.Remap(placeholder);
    map.Remap(targetGraphic);
    for (TextAction& a : onValueChanged)
        a.RemapReferences(map);
    for (TextAction& a : onEndEdit)
        a.RemapReferences(map);
}

}  // namespace dh
