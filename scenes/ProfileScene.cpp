/*
 * Builds the profile screen and wires its widgets to two components, one for the nickname and one
 * for the player's progress. Both are given pointers to texts that start out blank, so the builder
 * decides where things stand and the components what they say. A new name goes from the input
 * field to NickNameSystem by way of the tick button, whether the player taps it or presses Enter.
 * The pointers refer to objects of the same scene.
 */
#include "scenes/ProfileScene.h"

#include "game/common/SoundManager.h"
#include "game/leaderboard/NickNameSystem.h"
#include "game/leaderboard/ProgressStatus.h"
#include "game/leaderboard/SavedNickName.h"
#include "platform/core/Action.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAction.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"

namespace dh {

namespace {
using UI = UiFactory;

}  // namespace

// NickNameSystem is created before the widgets it uses, since its fields are filled as they are
// made and the button's action binds to it.
void BuildProfileScene(Scene& scene) {
    ScreenFrame frame = ScreenFrame::Open(scene);
    SoundManager& sounds = frame.sounds;
    frame.AddBackground(UI::PanelDark);
    Object& canvas =
        frame.AddCanvas("ProfileCanvas", {"1_main_profile_button", 600, 44, ScreenTitle::Style::TopBar});

    Image& panel =
        UI::AddPanel(canvas, "NamePanel", {0.5f, 0.5f}, {0, 40}, {720, 380}, Color::White(), "panel");
    // The panel is just a backing, so it takes no taps itself.
    panel.raycastTarget = false;
    Object& box = panel.GetObject();
    UI::AddImage(box, "ProfileIcon", {0.5f, 0}, {0, 72}, {96, 96}, "icon_profile");

    NickNameSystem& names = scene.NewObject("NickNameSystem").Add<NickNameSystem>();
    Text& shown =
        UI::AddText(box, "YourNameText", {0.5f, 0}, {0, 158}, {640, 56}, "", 40, Align::Center, UI::Gold);
    shown.bold = true;
    shown.wrap = false;
    // The nickname is typed by the player; with rich text off, any markup in it shows as plain
    // characters instead of styling the line.
    shown.richText = false;
    names.YourNameText = &shown;

    // The field spans x from -300 to 180 and the tick button from 212 to 308, which leaves 32
    // between them.
    Image& field =
        UI::AddPanel(box, "NameInputField", {0.5f, 0}, {-60, 258}, {480, UI::TapSize}, UI::PanelDeep, "");
    Object& fieldObject = field.GetObject();
    InputField& input = fieldObject.Add<InputField>();
    input.targetGraphic = &field;
    // Uses SavedNickName's own constant, so that the field and the nickname code cannot drift
    // apart on the limit.
    input.characterLimit = SavedNickName::kMaxLetters;
    input.textComponent =
        &UI::AddText(fieldObject, "Text", {0.5f, 0.5f}, {0, 0}, {450, 70}, "", 32, Align::Left, UI::Paper);
    input.textComponent->wrap = false;
    // Shares the typed text's place, box, size and alignment, so the hint stands exactly where the
    // first letters will appear; 45% opacity sets it apart from a real name.
    Text& placeholder =
        UI::AddLabel(fieldObject, "Placeholder", {0.5f, 0.5f}, {0, 0}, {450, 70},
                     "9_name_inputfield_placeholder_text", 32, Align::Left, {0.984f, 0.969f, 0.937f, 0.45f});
    placeholder.wrap = false;
    input.placeholder = &placeholder;
    names.NameInputField = &input;
    Text& refused =
        UI::AddText(box, "NameRefusedText", {0.5f, 0}, {0, 336}, {600, 40}, "", 24, Align::Center, UI::Red);
    refused.wrap = false;
    // Hidden from the start, so no refusal shows before a name has been tried.
    refused.GetObject().SetActive(false);
    names.RefusedText = &refused;

    // A tick rather than a word, so the button needs no text of its own in any language.
    Button& apply =
        UI::AddButton(box, "ApplyNewName", {0.5f, 0}, {260, 258}, {96, UI::TapSize}, "",
                      {FlowObjects::ClickSound(sounds), Action::Bind(&names, &NickNameSystem::ApplyNewName)},
                      Color::White(), "button_green");
    Text& tick = UI::AddText(apply.GetObject(), "Label", {0.5f, 0.5f}, {0, 0}, {84, 76}, "\xE2\x9C\x93", 50,
                             Align::Center, UI::Paper);
    tick.bold = true;
    tick.wrap = false;
    // Under the name: the score the board verified, and the battles still on their way to it.
    ProgressStatus& status = scene.NewObject("ProgressStatus").Add<ProgressStatus>();
    status.ScoreText = &UI::AddText(canvas, "VerifiedScoreText", {0.5f, 0.5f}, {0, 262}, {720, 40}, "", 28,
                                    Align::Center, UI::Gold);
    status.ScoreText->bold = true;
    status.ScoreText->wrap = false;
    status.WaitingText = &UI::AddText(canvas, "WaitingText", {0.5f, 0.5f}, {0, 300}, {720, 34}, "", 22,
                                      Align::Center, UI::Paper);
    status.WaitingText->wrap = false;

    // Enter in the name applies it, as the tick does.
    input.onSubmit.push_back(TextAction::Of([&apply](const std::string&) { apply.Press(); }));
}

}  // namespace dh
