/*
 * Builds the windows that end a battle, win, lose and three announcements, on the given canvas,
 * and returns the EndWindows component that holds pointers to them and their widgets.
 * AddOutcomeWindows first makes sure the scene has the services the windows use, then builds each
 * window through AddWindow, which leaves it inactive with an animator that knows the show trigger.
 * Win and lose share the block for the player's gain and the row of leave buttons. Taps lead to
 * the level loader, the reloader or the close methods of EndWindows.
 */
#include "scenes/OutcomeWindows.h"

#include <memory>
#include <string>
#include <vector>

#include "game/common/LevelLoader.h"
#include "game/common/SoundManager.h"
#include "game/common/ThatLanguage.h"
#include "game/leaderboard/DataSend.h"
#include "game/leaderboard/ProgressSend.h"
#include "game/localisation/TranslateMe.h"
#include "game/progression/EndWindows.h"
#include "game/progression/OnEndReloader.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/SecretFeats.h"
#include "scenes/common/UiFactory.h"

namespace dh {

namespace {
using UI = UiFactory;

// The fade in the show clip ends on this same alpha, so the dimmer finishes on the colour it was
// authored with.
constexpr Color kDim{0, 0, 0, 0.62f};
constexpr Color kCover{0.114f, 0.106f, 0.165f, 0.86f};
constexpr Vec2 kCentre{0.5f, 0.5f};
// The space between neighbouring pills of a window: its buttons, and the level-up badge beside
// the icon's frame.
constexpr float kPillGap = 30;
constexpr Vec2 kLeaveButtonSize{220, UI::TapSize};

// Every window pops up the same way: its dimmer fades in while its panel grows past its size
// and settles. The controller refers to nothing of a scene, so every battle shares one.
std::shared_ptr<const AnimatorController> BuildShowController() {
    // The tracks name their targets, so the clip suits any root with a Dim and a Panel beneath it,
    // and AddWindow must keep those names. The scale runs from 0.55 to 1.06 at 0.22 s, back to
    // 0.98 at 0.32 s and ends on exactly 1, so the panel finishes at its authored size.
    auto show = ClipBuilder("window_show", 0.4f)
                    .Fade("Dim", kDim, {{0, 0}, {0.25f, kDim.a}})
                    .UniformScale("Panel", {{0, 0.55f}, {0.22f, 1.06f}, {0.32f, 0.98f}, {0.4f, 1}})
                    .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "outcome_window";
    // Hidden has no clip. The trigger leads to Show, which is not looped, so the pop-up plays once
    // for a trigger and does not repeat.
    controller->AddState("Hidden", nullptr);
    controller->AddState("Show", show, {.loop = false});
    controller->OnTrigger("show", "Show");
    return controller;
}

const std::shared_ptr<const AnimatorController>& ShowController() {
    // Built at the first call and kept until the program ends. The pointer is to a const
    // controller, so a window cannot change it for the others.
    static const std::shared_ptr<const AnimatorController> shared = BuildShowController();
    return shared;
}

struct Window {
    Object* root;
    Object* panel;
};

// Returns the root, which is switched on and off, and the panel, which takes the content. What is
// put on the panel grows with it, while the dimmer keeps its size.
Window AddWindow(Object& canvas, const std::string& name, Vec2 panelSize,
                 const std::shared_ptr<const AnimatorController>& controller) {
    Object& root = UI::AddGroup(canvas, name, kCentre, {0, 0}, {1280, 720});
    // Taps stop at the dimmer, so the battle's buttons beneath are out of reach.
    UI::AddBackdrop(root, "Dim", kDim);
    Object& panel =
        UI::AddPanel(root, "Panel", kCentre, {0, 0}, panelSize, Color::White(), "panel").GetObject();
    root.Add<Animator>(controller);
    // Inactive from the start, so the windows can be built along with the battle and stay out of
    // sight until their root is activated.
    root.SetActive(false);
    return {&root, &panel};
}

Text& AddTitle(Object& panel, float y, const std::string& key, Color color) {
    Text& title = UI::AddLabel(panel, "Title", {0.5f, 0}, {0, y}, {700, 60}, key, 46, Align::Center, color);
    title.bold = true;
    return title;
}

Image& AddPicture(Object& parent, const std::string& name, Vec2 position, Vec2 size,
                  const std::string& picture = "") {
    return UI::AddImage(parent, name, kCentre, position, size, picture);
}

// The widgets that show what the player's character gained, as one group.
struct CharacterBlock {
    Image* icon;
    Text* plusXP;
    Text* currXP;
    Image* bar;
    Text* level;
    Image* rank;
    Object* levelUp;
};

// Both outcome windows use this block. The prefix keeps the names of the icon, level, rank and
// experience widgets different between them, and the caller copies the returned pointers into the
// matching fields of EndWindows.
CharacterBlock AddCharacterBlock(Object& panel, const std::string& prefix, Vec2 centre) {
    Object& block = UI::AddGroup(panel, prefix + "Block", kCentre, centre, {340, 300});
    CharacterBlock b{};
    const Vec2 iconBackCentre{-84, -70}, iconBackSize{150, 150};
    UI::AddPanel(block, "IconBack", kCentre, iconBackCentre, iconBackSize, UI::PanelDeep).raycastTarget =
        false;
    b.icon = &AddPicture(block, prefix + "Icon", iconBackCentre, {140, 140});

    UI::AddLabel(block, "LevelCaption", kCentre, {76, -128}, {150, 30}, "1_main_level_caption", 22,
                 Align::Center, UI::Paper);
    b.rank = &AddPicture(block, prefix + "LevelImage", {46, -68}, {72, 72});
    b.level = &UI::AddText(block, prefix + "LevelText", kCentre, {118, -68}, {80, 60}, "1", 44, Align::Center,
                           UI::Gold);
    b.level->bold = true;

    // The badge stands beside the icon's frame with the space the window's buttons keep between
    // each other, and ends where it always did, under the level.
    const float badgeLeft = iconBackCentre.x + iconBackSize.x / 2 + kPillGap, badgeRight = 202;
    // The left end is -84 + 75 + 30 = 21, so the badge is 181 wide with its centre at 111.5. Its
    // right end lies past the block's half width of 170, but in the win window, with the block
    // centred at 170, it comes to 372, inside the panel's half width of 430.
    const Vec2 badgeSize{badgeRight - badgeLeft, 38};
    Image& badge = UI::AddPanel(block, "LevelUpBadge", kCentre, {(badgeLeft + badgeRight) / 2, -12},
                                badgeSize, Color::White(), "button");
    badge.raycastTarget = false;
    // Inset from the pill's edges as a button's label is.
    UI::AddFittedLabel(badge.GetObject(), "LevelUpText", kCentre, {0, 0}, {badgeSize.x - 16, badgeSize.y - 8},
                       "4_level_up_badge", 20, Align::Center, UI::Ink)
        .bold = true;
    badge.GetObject().SetActive(false);
    b.levelUp = &badge.GetObject();

    b.plusXP = &UI::AddText(block, prefix + "PlusXPText", kCentre, {0, 40}, {320, 56}, "", 44, Align::Center,
                            UI::Green);
    b.plusXP->bold = true;

    UI::AddPanel(block, "XPBarFrame", kCentre, {0, 108}, {330, 40}, UI::PanelDeep, "bar_frame")
        .raycastTarget = false;
    Image& bar = UI::AddPanel(block, prefix + "XPBar", kCentre, {0, 108}, {316, 27}, UI::Teal, "bar_fill");
    // The bar draws just the share in fillAmount: 0.5 would show 158 of its 316 units. It starts
    // empty, and the text added after it lies on top.
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0;
    bar.raycastTarget = false;
    b.bar = &bar;
    b.currXP = &UI::AddText(block, prefix + "CurrXPText", kCentre, {0, 108}, {316, 32}, "", 20, Align::Center,
                            UI::Paper);
    b.currXP->bold = true;
    return b;
}

// Gives either window the same three exits, at height y from the panel's centre. Buttons of 220
// with gaps of 30 have their centres at -250, 0 and 250 and make a row 720 wide, which leaves 70
// units at each side of the win panel and 60 in the lose panel.
void AddLeaveButtons(Object& panel, const std::string& prefix, float y, LevelLoader& loader,
                     OnEndReloader& reloader, SoundManager* sounds) {
    // Puts the click before the action if there is a SoundManager and otherwise leaves the action
    // alone, so the buttons work in a battle without sounds.
    auto withClick = [sounds](Action action) {
        std::vector<Action> actions;
        if (sounds)
            actions.push_back(FlowObjects::ClickSound(*sounds));
        actions.push_back(std::move(action));
        return actions;
    };
    UI::AddButton(panel, prefix + "MapButton", kCentre, {-(kLeaveButtonSize.x + kPillGap), y},
                  kLeaveButtonSize, "4_window_map_button",
                  withClick(FlowObjects::OpenScene(loader, "LevelMap")), Color::White(), "button_blue", 30);
    UI::AddButton(panel, prefix + "RematchButton", kCentre, {0, y}, kLeaveButtonSize,
                  "4_window_rematch_button", withClick(Action::Bind(&reloader, &OnEndReloader::OnEndReload)),
                  Color::White(), "button_green", 30);
    UI::AddButton(panel, prefix + "MenuButton", kCentre, {kLeaveButtonSize.x + kPillGap, y}, kLeaveButtonSize,
                  "4_window_menu_button", withClick(FlowObjects::OpenScene(loader, "MainMenu")),
                  Color::White(), "button_blue", 30);
}

// A small announcement over the outcome window, closed by its own button.
Object& AddAnnouncement(Object& canvas, const std::string& name, const std::string& titleKey,
                        const std::string& textKey, const std::string& picture, Action close,
                        SoundManager* sounds, const std::shared_ptr<const AnimatorController>& controller) {
    Window window = AddWindow(canvas, name, {600, 460}, controller);
    Object& panel = *window.panel;
    AddTitle(panel, 62, titleKey, UI::Gold);
    // The picture ends 259 units below the panel's top and the text begins at 260, so a taller
    // picture would run into the text.
    AddPicture(panel, "Picture", {0, -46}, {150, 150}, picture);
    UI::AddLabel(panel, "Text", {0.5f, 0}, {0, 302}, {500, 84}, textKey, 23, Align::Center, UI::Paper);
    std::vector<Action> actions;
    if (sounds)
        actions.push_back(FlowObjects::ClickSound(*sounds));
    actions.push_back(std::move(close));
    UI::AddButton(panel, name + "CloseButton", {0.5f, 1}, {0, -56}, {240, UI::TapSize},
                  "4_window_close_button", std::move(actions), Color::White(), "button_red", 30);
    return *window.root;
}
}  // namespace

// The holder and the windows are made anew at each call, so call this once for a scene; only the
// services are looked up first.
EndWindows& AddOutcomeWindows(Scene& scene, Object& canvas) {
    // What the windows need from the scene, where the battle scene does not author it itself.
    LevelLoader* loader = scene.Find<LevelLoader>(true);
    // A service the battle scene already has is used as it is, and one is added only where the
    // search finds none. The language, the two senders and the reloader follow the same pattern.
    if (!loader)
        loader = &FlowObjects::AddSceneLoader(scene);
    if (!scene.Find<ThatLanguage>(true))
        FlowObjects::AddLanguage(scene);
    if (!scene.Find<DataSend>(true))
        scene.NewObject("DataSend").Add<DataSend>();
    if (!scene.Find<ProgressSend>(true))
        scene.NewObject("ProgressSend").Add<ProgressSend>();
    OnEndReloader* reloader = scene.Find<OnEndReloader>(true);
    if (!reloader)
        reloader = &scene.NewObject("OnEndReloader").Add<OnEndReloader>();
    // Unlike the services above, this one is not added when absent: the pointer stays null and the
    // buttons go without a click.
    SoundManager* sounds = scene.Find<SoundManager>(true);

    Object& holder = scene.NewObject("EndWindows");
    EndWindows& windows = holder.Add<EndWindows>();
    SecretCharsOpenSystem& secrets = holder.Add<SecretCharsOpenSystem>();
    SecretFeats::GiveFeats(secrets);

    const std::shared_ptr<const AnimatorController>& show = ShowController();

    // --- the win window: the beaten fighter's card on the left, the player's gain on the right
    Window win = AddWindow(canvas, "WinWindow", {860, 580}, show);
    windows.WinWindow = win.root;
    Object& winPanel = *win.panel;
    AddTitle(winPanel, 62, "4_win_window_title", UI::Gold);

    Object& card =
        UI::AddPanel(winPanel, "DefeatedCard", kCentre, {-220, -10}, {260, 330}, Color::White(), "panel_dark")
            .GetObject();
    card.Get<Image>()->raycastTarget = false;
    Image& defeated = AddPicture(card, "WinWindowCharacter", {0, -50}, {200, 200});
    // As a child of the portrait the cover lies over it and moves with it. Its radial fill covers
    // a share of the full turn, a quarter at a fillAmount of 0.25. No field of EndWindows is set
    // to it here.
    Image& cover = UI::AddBackdrop(defeated.GetObject(), "WinWindowCharacterCover", kCover);
    cover.type = Image::Type::Filled;
    cover.fillMethod = Image::FillMethod::Radial360;
    cover.fillOrigin = 0;
    cover.preserveAspect = true;
    cover.raycastTarget = false;
    windows.WinWindowCharacter = &defeated;

    // Backing, icon and +1 form one group, so a single switch on it shows or hides the whole
    // reward.
    Object& reward = UI::AddGroup(card, "CardReward", {0, 0}, {54, 34}, {100, 56});
    UI::AddPanel(reward, "Back", kCentre, {0, 0}, {100, 56}, Color::White(), "panel").raycastTarget = false;
    windows.WinWindowAddonCharacterIcon =
        &AddPicture(reward, "WinWindowAddonCharacterIcon", {-22, 0}, {44, 44});
    UI::AddText(reward, "PlusOne", kCentre, {24, 0}, {48, 40}, "+1", 26, Align::Center, UI::Gold).bold = true;
    windows.WinWindowCardReward = &reward;
    Text& cards = UI::AddText(card, "WinWindowCardCountText", kCentre, {0, 68}, {120, 30}, "", 24,
                              Align::Center, UI::Gold);
    cards.bold = true;
    cards.wrap = false;
    windows.WinWindowCardCountText = &cards;

    // This line and the next have the same rectangle, so with both active one is drawn over the
    // other. Neither is hidden here.
    windows.NewCharText = &UI::AddLabel(card, "NewCharText", kCentre, {0, 120}, {240, 70}, "4_new_char_text",
                                        22, Align::Center, UI::Paper);
    windows.CharOpenedText = &UI::AddLabel(card, "CharOpenedText", kCentre, {0, 120}, {240, 70},
                                           "4_char_opened_text", 22, Align::Center, UI::Green);
    windows.CharOpenedText->bold = true;

    CharacterBlock winBlock = AddCharacterBlock(winPanel, "WinWindowMyCharacter", {170, -10});
    windows.WinWindowMyCharacterIcon = winBlock.icon;
    windows.WinWindowMyCharacterPlusXPText = winBlock.plusXP;
    windows.WinWindowMyCharacterCurrXPText = winBlock.currXP;
    windows.WinWindowMyCharacterXPBar = winBlock.bar;
    windows.WinWindowMyCharacterLevelText = winBlock.level;
    windows.WinWindowMyCharacterLevelImage = winBlock.rank;
    windows.WinWindowLevelUpBadge = winBlock.levelUp;
    AddLeaveButtons(winPanel, "WinWindow", 224, *loader, *reloader, sounds);

    // --- the lose window: only the player's gain
    Window lose = AddWindow(canvas, "LoseWindow", {840, 560}, show);
    windows.LoseWindow = lose.root;
    Object& losePanel = *lose.panel;
    AddTitle(losePanel, 62, "4_lose_window_title", UI::Red);
    UI::AddLabel(losePanel, "LoseText", {0.5f, 0}, {0, 118}, {680, 40}, "4_lose_window_text", 24,
                 Align::Center, UI::Paper);
    // With its centre at 10 the 300 tall block begins 140 units below the panel's top, just under
    // the line of text, which ends at 138.
    CharacterBlock loseBlock = AddCharacterBlock(losePanel, "LoseWindowMyCharacter", {0, 10});
    windows.LoseWindowMyCharacterIcon = loseBlock.icon;
    windows.LoseWindowMyCharacterPlusXPText = loseBlock.plusXP;
    windows.LoseWindowMyCharacterCurrXPText = loseBlock.currXP;
    windows.LoseWindowMyCharacterXPBar = loseBlock.bar;
    windows.LoseWindowMyCharacterLevelText = loseBlock.level;
    windows.LoseWindowMyCharacterLevelImage = loseBlock.rank;
    windows.LoseWindowLevelUpBadge = loseBlock.levelUp;
    AddLeaveButtons(losePanel, "LoseWindow", 196, *loader, *reloader, sounds);

    // --- announcements, over whichever outcome window is open
    windows.CaseWindow =
        &AddAnnouncement(canvas, "CaseWindow", "4_case_window_title", "4_case_window_text", "case",
                         Action::Bind(&windows, &EndWindows::CloseCaseWindow), sounds, show);
    windows.NewLevelWindow = &AddAnnouncement(
        canvas, "NewLevelWindow", "4_new_level_window_title", "4_new_level_window_text", "level_conquered",
        Action::Bind(&windows, &EndWindows::CloseNewLevelWindow), sounds, show);
    windows.SecretCharOpenedWindow = &AddAnnouncement(
        canvas, "SecretCharOpenedWindow", "4_secret_window_title", "4_secret_window_text", "secret_opened",
        Action::Bind(&windows, &EndWindows::CloseSecretCharOpenedWindow), sounds, show);
    // AddAnnouncement returns just the root, so the two widgets that change are looked up by the
    // names it gives them. If those names changed, these lines would be skipped without an error
    // and the pointers would not be set.
    if (Object* picture = windows.SecretCharOpenedWindow->FindChild("Picture"))
        windows.SecretWindowPicture = picture->Get<Image>();
    if (Object* text = windows.SecretCharOpenedWindow->FindChild("Text")) {
        windows.SecretWindowText = text->Get<Text>();
        // The name comes in at the show: the line is set then, not translated over it.
        if (TranslateMe* translate = text->Get<TranslateMe>())
            translate->SetEnabled(false);
    }
    return windows;
}

}  // namespace dh
