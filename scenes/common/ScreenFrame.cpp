/*
 * Builds a menu screen in steps around one ScreenFrame. Open puts the flow objects and the pause
 * notice into the scene and returns a frame that refers to the scene, loader, languages and
 * sounds; AddBackground and AddCanvas then add to that scene and keep pointers to what they made.
 * AddCanvas needs the loader and sounds from Open for the back button's actions. Sorting orders
 * stack the canvases: -10 for the background, 0 for the screen, 100 for the pause notice.
 */
#include "scenes/common/ScreenFrame.h"

#include "game/flow/PausedNotice.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Text.h"
#include "platform/world/Camera.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/UiFactory.h"

namespace dh {

namespace {
using UI = UiFactory;

// The top edge's band: a title sits at its middle, the back button in its left corner.
constexpr float kTopBandMiddle = 56;
constexpr float kTitleHeight = 70;
constexpr float kTitlePanelHeight = 84;
constexpr float kTitlePanelMargin = 40;
constexpr float kTopBarHeight = 100;
}  // namespace

ScreenFrame ScreenFrame::Open(Scene& scene, const std::string& music) {
    LevelLoader& loader = FlowObjects::AddSceneLoader(scene);
    LanguageSystem& languages = FlowObjects::AddLanguage(scene);
    FlowObjects::AddMusic(scene, music);
    SoundManager& sounds = FlowObjects::AddClickSounds(scene);
    // "Paused" over everything while the window stands still; it takes no taps.
    Object& over = UI::AddCanvas(scene, "PausedCanvas", 100);
    Image& dim = UI::AddBackdrop(over, "PausedNotice", {0, 0, 0, 0.55f});
    dim.raycastTarget = false;
    Text& word = UI::AddLabel(dim.GetObject(), "PausedText", {0.5f, 0.5f}, {0, 0}, {600, 90},
                              "7_battle_paused", 64, Align::Center, UI::Gold);
    word.bold = true;
    // The word is a tap target apart from the backdrop, so it must be switched off too, or its 600
    // by 90 box would catch taps.
    word.raycastTarget = false;
    // The word is a child of the backdrop, so this one pointer covers both.
    over.AddChild("PausedNoticeSystem").Add<PausedNotice>().Notice = &dim.GetObject();
    // Aggregate initialisation follows the order in which the class declares its members, so the
    // four references must stay first and in this order; the pointers after them start as nullptr.
    return ScreenFrame{scene, loader, languages, sounds};
}

Object& ScreenFrame::AddBackground(Color backdrop) {
    scene.NewObject("MainCamera").Add<Camera>();
    background = &UI::AddCanvas(scene, "Background", -10);
    UI::AddBackdrop(*background, "Backdrop", backdrop);
    return *background;
}

Object& ScreenFrame::AddCanvas(const std::string& name, const ScreenTitle& look, Back back) {
    canvas = &UI::AddCanvas(scene, name, 0);
    // These defaults serve the Plain and Panel styles: a centre 140 from the left with a width of
    // 220 puts the button between 30 and 250.
    Object* backHolder = canvas;
    Vec2 backAnchor{0, 0};
    Vec2 backAt{140, kTopBandMiddle};
    Vec2 backSize{220, UI::TapSize};
    float backFont = 32;
    if (look.style == ScreenTitle::Style::TopBar) {
        Image& bar = UI::AddPanel(*canvas, "TopBar", {0.5f, 0}, {0, kTopBarHeight / 2}, {1280, kTopBarHeight},
                                  Color::White(), "panel_dark");
        // As a child of the bar the button is measured from the bar's left middle: 124 less half
        // of 208 leaves a gap of 20.
        backHolder = &bar.GetObject();
        backAnchor = {0, 0.5f};
        backAt = {124, 0};
        backSize = {208, UI::TapSize};
        backFont = 30;
        if (!look.key.empty())
            title = &UI::AddLabel(bar.GetObject(), "Title", {0.5f, 0.5f}, {0, 0}, {look.width, kTitleHeight},
                                  look.key, look.fontSize, Align::Center, UI::Gold);
    } else if (look.style == ScreenTitle::Style::Panel) {
        Image& panel =
            UI::AddPanel(*canvas, "TitleBar", {0.5f, 0}, {0, kTopBandMiddle},
                         {look.width + kTitlePanelMargin, kTitlePanelHeight}, Color::White(), "panel_dark");
        title = &UI::AddLabel(panel.GetObject(), "Title", {0.5f, 0.5f}, {0, 0}, {look.width, kTitleHeight},
                              look.key, look.fontSize, Align::Center, UI::Gold);
    } else if (!look.key.empty()) {
        title = &UI::AddLabel(*canvas, "Title", {0.5f, 0}, {0, kTopBandMiddle}, {look.width, kTitleHeight},
                              look.key, look.fontSize, Align::Center, UI::Gold);
    }
    if (title)
        title->bold = true;
    if (back == Back::Bottom) {
        backAnchor = {0, 1};
        // With y pointing down, -62 lifts the centre above the parent's lower edge; less half of
        // the 84 height, 20 stay free below.
        backAt = {150, -62};
        backSize = {240, UI::TapSize};
    }
    // With Back::None there is no Escape binding either, and backButton stays null.
    if (back != Back::None) {
        backButton =
            &UI::AddButton(*backHolder, "BackButton", backAnchor, backAt, backSize, "global_back_button",
                           {FlowObjects::ClickSound(sounds), FlowObjects::OpenScene(loader, "MainMenu")},
                           Color::White(), "button_blue", backFont);
        // Escape goes back as the button does, once no window over the screen takes it first.
        scene.NewObject("BackKey").Add<KeyBindings>().Bind("Escape", &backButton->GetObject());
    }
    return *canvas;
}

}  // namespace dh
