#include "scenes/HelpScene.h"

#include "game/flow/HelpSceneManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"

namespace dh {

namespace {
using UI = UiFactory;

struct HelpCard {
    const char* name;
    const char* titleKey;
    const char* textKey;
    Color accent;
};

// Each card's picture is put together from the game's own art.
void Illustrate(Object& card, int index) {
    // A little smaller than drawn, so that the card's text below it has room to be read on a phone.
    Object& art = UI::AddGroup(card, "Illustration", {0.5f, 0}, {0, 140}, {250, 150});
    art.localScale = {0.8f, 0.8f, 1};
    switch (index) {
        case 0:  // two fighters face each other
            UI::AddImage(art, "Player", {0.5f, 0.5f}, {-64, -12}, {104, 104}, "char42_icon");
            UI::AddImage(art, "Opponent", {0.5f, 0.5f}, {64, 12}, {104, 104}, "char05_icon");
            UI::AddImage(art, "Clash", {0.5f, 0.5f}, {0, 0}, {70, 70}, "fx_spark", UI::Gold);
            break;
        case 1:  // four cards of one fighter open it
            for (int i = 0; i < 4; ++i) {
                Image& cardFace =
                    UI::AddPanel(art, "Card" + std::to_string(i + 1), {0.5f, 0.5f},
                                 {-84 + 56.0f * float(i), 0}, {70, 100}, Color::White(), "panel_light");
                cardFace.raycastTarget = false;
                UI::AddImage(cardFace.GetObject(), "Face", {0.5f, 0.5f}, {0, 0}, {58, 58}, "char03_icon");
            }
            break;
        case 2:  // a case won in battle
            UI::AddImage(art, "Case", {0.5f, 0.5f}, {0, 0}, {140, 140}, "case");
            UI::AddImage(art, "Star", {0.5f, 0.5f}, {78, -46}, {48, 48}, "star");
            break;
        default:  // a secret fighter still in the shadows
            UI::AddImage(art, "Secret", {0.5f, 0.5f}, {0, 0}, {140, 140}, "char31_icon",
                         {0.12f, 0.11f, 0.18f, 1});
            UI::AddImage(art, "Lock", {0.5f, 0.5f}, {60, 44}, {56, 56}, "lock");
            break;
    }
}
}  // namespace

void BuildHelpScene(Scene& scene) {
    ScreenFrame frame = ScreenFrame::Open(scene);
    HelpSceneManager& help = scene.NewObject("HelpSceneManager").Add<HelpSceneManager>();
    frame.AddBackground(UI::PanelDark);
    // The back button shares the bottom edge with the play button.
    Object& canvas = frame.AddCanvas("HelpCanvas", {"10_help_title", 900, 50}, ScreenFrame::Back::Bottom);

    const HelpCard cards[] = {
        {"BattleCard", "10_help_battle_title", "10_help_battle_text", UI::Red},
        {"CardsCard", "10_help_cards_title", "10_help_cards_text", UI::Teal},
        {"CasesCard", "10_help_cases_title", "10_help_cases_text", UI::Gold},
        {"SecretsCard", "10_help_secrets_title", "10_help_secrets_text", {0.557f, 0.357f, 0.839f, 1}},
    };
    for (int i = 0; i < 4; ++i) {
        // 452 tall: the panel's lighter face then holds the longest body (the Russian battle card's
        // eight lines) above its darker bottom band.
        Image& frame = UI::AddPanel(canvas, cards[i].name, {0.5f, 0}, {-459 + 306.0f * float(i), 366},
                                    {290, 452}, Color::White(), "panel");
        Object& card = frame.GetObject();
        UI::AddLabel(card, "Heading", {0.5f, 0}, {0, 46}, {262, 44}, cards[i].titleKey, 28, Align::Center,
                     cards[i].accent)
            .bold = true;
        UI::AddPanel(card, "Underline", {0.5f, 0}, {0, 74}, {120, 5}, cards[i].accent).raycastTarget = false;
        Illustrate(card, i);
        // The body fills the card's lower half: at 20 it still reads on a phone held sideways,
        // where the canvas shrinks to about half.
        UI::AddLabel(card, "Body", {0.5f, 0}, {0, 316}, {266, 228}, cards[i].textKey, 20, Align::Top,
                     UI::Paper);
    }

    // The keys of a desktop, between the back and play buttons.
    UI::AddLabel(canvas, "KeysText", {0.5f, 1}, {-55, -62}, {570, 64}, "10_help_keys_text", 20, Align::Center,
                 UI::Paper);

    UI::AddButton(
        canvas, "PlayButton", {1, 1}, {-190, -62}, {320, 88}, "10_help_play_button",
        {FlowObjects::ClickSound(frame.sounds), Action::Bind(&help, &HelpSceneManager::PlayButtonClicked),
         FlowObjects::OpenScene(frame.loader, "LevelMap")},
        Color::White(), "button", 36, UI::Ink);
}

}  // namespace dh
