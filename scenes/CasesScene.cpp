/*
 * Builds the objects of the case-opening screen and hands them to CaseOpenSystem as pointers. The
 * system and the Animator share one stage object; the clip's tracks go by the names of the stage's
 * children, so a child renamed in one place must be renamed in the other. Both opening buttons
 * call the same method of the system. Widgets that belong to a later or rarer state are built
 * hidden, and the clip or other code shows them.
 */
#include "scenes/CasesScene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/common/SoundManager.h"
#include "game/progression/CaseOpenSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {
// The camera's default background colour at 86 % opacity, so what lies beneath still shows
// faintly.
constexpr Color kCover{0.114f, 0.106f, 0.165f, 0.86f};
constexpr Vec2 kCentre{0.5f, 0.5f};

using UI = UiFactory;

// The case shakes, swells and vanishes in a burst of light, and the card it held pops out; the
// burst keeps turning until the screen reloads for the next case.
std::shared_ptr<const AnimatorController> OpenController() {
    Color white = Color::White();
    // The three parts overlap on purpose of timing: the burst appears at 0.55 s and the card at
    // 0.7 s, while the case is still fading, and the case is switched off at 0.8 s, just as its
    // alpha reaches 0. Burst and card both overshoot to 1.12 before settling at 1 by 1.15 s. The
    // burst turns 150 degrees in the 2.7 s from 0.55 to 3.25, about 56 degrees per second; its
    // last key sits at the clip's length, so change the two together.
    auto open =
        ClipBuilder("case_open", 3.25f)
            .Rotation("AdCaseOpenButton",
                      {{0, 0}, {0.08f, -9}, {0.16f, 9}, {0.24f, -9}, {0.32f, 9}, {0.4f, -6}, {0.5f, 0}})
            .UniformScale("AdCaseOpenButton", {{0, 1}, {0.5f, 1.06f}, {0.8f, 1.35f}})
            .Fade("AdCaseOpenButton", white, {{0.5f, 1}, {0.8f, 0}})
            .Active("AdCaseOpenButton", {{0, true}, {0.8f, false}})
            .Active("CaseBurst", {{0, false}, {0.55f, true}})
            .UniformScale("CaseBurst", {{0.55f, 0.2f}, {0.95f, 1.12f}, {1.15f, 1}})
            .Rotation("CaseBurst", {{0.55f, 0}, {3.25f, -150}})
            .Active("CaseReveal", {{0, false}, {0.7f, true}})
            .UniformScale("CaseReveal", {{0.7f, 0.2f}, {1.0f, 1.12f}, {1.15f, 1}})
            .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "case";
    // Closed has no clip, so until the trigger the stage looks the way BuildCasesScene leaves it.
    controller->AddState("Closed", nullptr);
    // Looping would start the clip over after 3.25 s and bring the closed case back.
    controller->AddState("Open", open, {.loop = false});
    // Closed is the one state listed for the trigger, so a further "open" during the opening is
    // not meant to restart it.
    controller->OnTrigger("open", "Open", {"Closed"});
    return controller;
}

// The end-window sound that rings when the case opens, beside the click sounds of every screen.
void AddEndWindowSound(Scene& scene, SoundManager& sounds) {
    Object& source = scene.NewObject("EndWindowAudioSource", &sounds.GetObject());
    sounds.EndWindowAudioSource = &source.Add<AudioSource>();
    AudioClipLibrary& clips = Runtime::Current().Clips();
    std::vector<std::string> known = clips.Names();
    // Clips are numbered from 1 with no gaps: sfx_endwindow_1, sfx_endwindow_2, …
    for (int n = 1;; ++n) {
        // The name is looked up before Get is called, and the first missing number ends the
        // search: with clips 1, 2 and 4 present, only 1 and 2 are added. With no clip 1 the list
        // gains nothing.
        std::string name = "sfx_endwindow_" + std::to_string(n);
        if (std::find(known.begin(), known.end(), name) == known.end())
            break;
        sounds.EndWindowSFX.push_back(clips.Get(name));
    }
}
}  // namespace

void BuildCasesScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    ScreenFrame frame = ScreenFrame::Open(scene);
    SoundManager& sounds = frame.sounds;
    // Needs the SoundManager that ScreenFrame::Open has set up.
    AddEndWindowSound(scene, sounds);

    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);

    frame.AddBackground(UI::PanelDark);
    Object& canvas = frame.AddCanvas("CasesCanvas", {"5_cases_title", 700, 50});

    Object& stage = UI::AddGroup(canvas, "CaseOpenSystem", {0.5f, 0}, {0, 380}, {600, 520});
    CaseOpenSystem& cases = stage.Add<CaseOpenSystem>();
    cases.ContentVersion = content.BattleContentVersion();

    // Added before the case and the card, so that it is drawn behind both: later siblings are
    // drawn on top.
    Image& burst = UI::AddImage(stage, "CaseBurst", kCentre, {0, -40}, {440, 440}, "case_burst");
    burst.GetObject().SetActive(false);

    // The case itself is the second opening button: a tap on it opens it like the button does.
    Button& caseButton = UI::AddButton(
        stage, "AdCaseOpenButton", kCentre, {0, -40}, {300, 300}, "",
        {FlowObjects::ClickSound(sounds), Action::Bind(&cases, &CaseOpenSystem::OpenCaseButtonClicked)},
        Color::White(), "case");
    caseButton.targetGraphic->preserveAspect = true;
    // The system keeps plain pointers to the widgets given to it here and below, so they must
    // exist for as long as it uses them.
    cases.AdCaseOpenButton = &caseButton;

    Image& reveal =
        UI::AddPanel(stage, "CaseReveal", kCentre, {0, -40}, {300, 400}, Color::White(), "panel_dark");
    // The card lies over the case button, which stays active until 0.8 s; with this off the panel
    // itself catches no taps.
    reveal.raycastTarget = false;
    Image& icon = UI::AddImage(reveal.GetObject(), "NewCharacterIcon", kCentre, {0, -50}, {180, 180}, "");
    // As a child of the icon the cover is drawn over it and is hidden along with it. The radial
    // fill lets it cover just a sector of the icon, depending on the fill amount.
    Image& cover = UI::AddBackdrop(icon.GetObject(), "NewCharacterIconCover", kCover);
    cover.type = Image::Type::Filled;
    cover.fillMethod = Image::FillMethod::Radial360;
    cover.fillOrigin = 0;
    cover.preserveAspect = true;
    cover.raycastTarget = false;
    cases.NewCharacterIcon = &icon;
    // The rows share the card's 400 units of height, from -200 to 200 around its centre: this
    // caption takes -185 to -145, the icon -140 to 40, the name 54 to 110 and the count 124 to
    // 168. Making one taller means moving its neighbours.
    UI::AddLabel(reveal.GetObject(), "NewCardText", kCentre, {0, -165}, {270, 40}, "5_case_new_card_text", 26,
                 Align::Center, UI::Gold)
        .bold = true;
    cases.NewCharacterNameText = &UI::AddText(reveal.GetObject(), "NewCharacterNameText", kCentre, {0, 82},
                                              {270, 56}, "", 22, Align::Center, UI::Paper);
    cases.NewCharacterNameText->bold = true;
    cases.NewCharacterNameText->lineSpacing = 0.9f;
    Image& countPill = UI::AddPanel(reveal.GetObject(), "NewCharacterCardCount", kCentre, {0, 146}, {120, 44},
                                    UI::PanelDeep);
    countPill.raycastTarget = false;
    cases.NewCharacterCardCountText =
        &UI::AddText(countPill.GetObject(), "NewCharacterCardCountText", kCentre, {0, 0}, {110, 40}, "", 30,
                     Align::Center, UI::Gold);
    cases.NewCharacterCardCountText->bold = true;
    // Hiding the card hides everything in it; the clip shows it again at 0.7 s.
    reveal.GetObject().SetActive(false);

    // Carries the same two actions as the case button, so a change to one list belongs in the
    // other too.
    cases.CaseOpenButton = &UI::AddButton(
        stage, "CaseOpenButton", kCentre, {0, 210}, {300, 84}, "5_case_open_button",
        {FlowObjects::ClickSound(sounds), Action::Bind(&cases, &CaseOpenSystem::OpenCaseButtonClicked)},
        Color::White(), "button", 36, UI::Ink);
    stage.Add<Animator>(OpenController());
    // Over the case, while there is none to open.
    Text& noCase = UI::AddLabel(stage, "NoCaseText", kCentre, {0, -228}, {600, 60}, "5_no_case_text", 22,
                                Align::Center, UI::Paper);
    noCase.GetObject().SetActive(false);
    // The system gets the object rather than the Text, since the wording is fixed by its key and
    // only its visibility has to change.
    cases.NoCaseNotice = &noCase.GetObject();

    // Drawn after the case, so that the case picture is first rasterised at its large size.
    Image& counter =
        UI::AddPanel(canvas, "CaseCountPanel", {1, 0}, {-170, 56}, {280, 76}, Color::White(), "panel_dark");
    UI::AddImage(counter.GetObject(), "CaseIcon", {0, 0.5f}, {44, 0}, {56, 56}, "case");
    UI::AddLabel(counter.GetObject(), "CaseCountCaption", {0, 0.5f}, {140, 0}, {120, 40},
                 "5_case_count_caption", 24, Align::Left, UI::Paper);
    // The digits change at run time, so this is a plain text starting at "0", unlike the caption
    // beside it, which goes by a text key.
    Text& count = UI::AddText(counter.GetObject(), "CaseCountText", {1, 0.5f}, {-40, 0}, {70, 50}, "0", 36,
                              Align::Right, UI::Gold);
    count.bold = true;

    cases.CaseCountText = &count;

    // Has the same anchor and offset as the stage and so lies over it, which is why it starts
    // hidden.
    Object& allOpened = UI::AddGroup(canvas, "AllCharsImage", {0.5f, 0}, {0, 380}, {600, 480});
    UI::AddImage(allOpened, "AllCharsPicture", kCentre, {0, -50}, {300, 300}, "all_opened");
    UI::AddLabel(allOpened, "AllCharsText", kCentre, {0, 160}, {580, 60}, "5_all_chars_opened_text", 32,
                 Align::Center, UI::Gold)
        .bold = true;
    allOpened.SetActive(false);
    cases.AllCharsImage = &allOpened;
}

}  // namespace dh
