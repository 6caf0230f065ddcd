/*
 * Builds the collection screen: data components, the selected-character panel, the counter of
 * opened characters and a scrolled grid of cards. The helpers create widgets and store pointers to
 * them in CharacterCard, LoadMyCharacter and CharactersProgressBar; the portraits, levels and
 * numbers of a real character are not set here. The data components must come first, because the
 * character list decides both the height of the grid and the cards in it. Positions are offsets
 * from an anchor given as a part of the parent, with y growing downwards.
 */
#include "scenes/CharactersScene.h"

#include <string>

#include "game/battle/PlayerController.h"
#include "game/collection/CharacterCard.h"
#include "game/collection/CharactersCardLoader.h"
#include "game/collection/CharactersProgressBar.h"
#include "game/collection/LoadMyCharacter.h"
#include "game/common/CharactersData.h"
#include "game/common/SkillData.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/SecretFeats.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/CharacterDefinition.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {
using UI = UiFactory;

constexpr Vec2 kCard{196, 312};
// How far a card's texts keep from its edges, as its experience bar does.
constexpr float kCardInset = 10;
constexpr Vec2 kSpacing{6, 12};
// Used both to count the rows and as the layout's constraint; if the two differed, the scrolled
// height would not fit the rows laid out.
constexpr int kColumns = 4;
// Cards and the panel show as many skills as every character has (secret ones have a fourth).
constexpr int kCardSkills = kSkillsPerCharacter;
constexpr int kPanelSkills = kSkillsPerCharacter;

// The fill is 8 narrower and 6 lower than its frame, so a bar of 176 by 26 gets a fill of 168 by
// 20. It starts empty, and the caller keeps the returned image so that its fillAmount can be set
// later.
Image& AddBar(Object& parent, const std::string& name, Vec2 centre, Vec2 size, Color color) {
    UI::AddPanel(parent, name + "Frame", {0, 0}, centre, size, UI::PanelDeep, "bar_frame").raycastTarget =
        false;
    Image& bar = UI::AddPanel(parent, name, {0, 0}, centre, {size.x - 8, size.y - 6}, color, "bar_fill");
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0;
    bar.raycastTarget = false;
    return bar;
}

Text& AddStatRow(Object& face, const std::string& name, float y, const std::string& captionKey,
                 Color accent) {
    UI::AddPanel(face, name + "Dot", {0, 0}, {14, y}, {8, 8}, accent).raycastTarget = false;
    // Caption and value side by side without touching, even for the longest Russian caption and
    // a stat with its level bonus; the value ends at the card's inset.
    // The caption gives way first (the longest Russian one shrinks a little) so that a stat with
    // its level bonus keeps the room it needs.
    UI::AddFittedLabel(face, name + "Caption", {0, 0}, {62, y}, {80, 22}, captionKey, 16, Align::Left,
                       UI::Paper);
    // On a card 196 wide the value box runs from 106 to 186, so it is 80 wide and centred on 146.
    // The caption box ends at 102, which leaves 4 units between them.
    const float valueLeft = 106, valueRight = kCard.x - kCardInset;
    Text& value = UI::AddText(face, name, {0, 0}, {(valueLeft + valueRight) / 2, y},
                              {valueRight - valueLeft, 22}, "-", 18, Align::Right, accent);
    value.bold = true;
    value.wrap = false;
    return value;
}

// The card is itself the button, with two faces of the same size lying one on the other. Both are
// built in full and handed to CharacterCard; nothing here picks the one to show. The name and the
// gold frame are children of the card and not of a face, so they do not depend on which face is
// active.
void AddCard(Object& grid, const std::string& keyCode, SoundManager& sounds) {
    Button& button = UI::AddButton(grid, "Card_" + keyCode, {0, 0}, {0, 0}, kCard, "",
                                   {FlowObjects::ClickSound(sounds)}, Color::White(), "panel");
    Object& cardObject = button.GetObject();
    CharacterCard& card = cardObject.Add<CharacterCard>();
    button.AddListener(Action::Bind(&card, &CharacterCard::CardClicked));

    Object& closed = UI::AddGroup(cardObject, "ClosedCard", {0.5f, 0.5f}, {0, 0}, kCard);
    card.ClosedCard = &closed;
    // The portrait sits inside the cover's inner frame on the cover's own backing, so that the
    // pieces already won show it framed, with no edge of its circle past the cover's.
    UI::AddImage(closed, "ClosedCardBacking", {0.5f, 0}, {0, 106}, {160, 160}, "card_cover_plain")
        .raycastTarget = false;
    card.ClosedCardCharIcon =
        &UI::AddImage(closed, "ClosedCardCharIcon", {0.5f, 0}, {0, 106}, {126, 126}, "");
    // Has the backing's centre and size, and is created after the portrait so that it lies over
    // it. As a radial fill it can hide a part of the circle: at a fillAmount of 0.75, a quarter of
    // the portrait is uncovered.
    Image& cover =
        UI::AddImage(closed, "ClosedCardProgressImage", {0.5f, 0}, {0, 106}, {160, 160}, "card_cover");
    cover.type = Image::Type::Filled;
    cover.fillMethod = Image::FillMethod::Radial360;
    cover.fillOrigin = 0;
    card.ClosedCardProgressImage = &cover;
    card.PartCoverSprite = UI::Art("card_cover_plain");
    // A secret character never gets cards: its card names the feat that opens it instead.
    if (const SecretDefinition* feat = SecretFeats::Of(keyCode)) {
        // ClosedCardCountText is not assigned on this branch, so code that updates the count
        // cannot rely on having it.
        UI::AddFittedLabel(closed, "ClosedCaption", {0.5f, 0}, {0, 222}, {kCard.x - 2 * kCardInset, 46},
                           feat->textKey, 17, Align::Center, feat->accent)
            .bold = true;
    } else {
        // The pill spans 157 to 187 from the top and so lies over the foot of the cover, which
        // ends at 186.
        Image& pill = UI::AddPanel(closed, "ClosedCardCount", {0.5f, 0}, {0, 172}, {76, 30}, UI::PanelDeep);
        pill.raycastTarget = false;
        card.ClosedCardCountText = &UI::AddText(pill.GetObject(), "ClosedCardCountText", {0.5f, 0.5f}, {0, 0},
                                                {72, 28}, "0 / 4", 20, Align::Center, UI::Paper);
        card.ClosedCardCountText->bold = true;
        UI::AddFittedLabel(closed, "ClosedCaption", {0.5f, 0}, {0, 222}, {kCard.x - 2 * kCardInset, 46},
                           "3_characters_card_closed", 17, Align::Center, UI::Paper);
    }

    Object& opened = UI::AddGroup(cardObject, "OpenedCard", {0.5f, 0.5f}, {0, 0}, kCard);
    card.OpenedCard = &opened;
    UI::AddPanel(opened, "IconBack", {0, 0}, {62, 62}, {108, 108}, UI::PanelDeep).raycastTarget = false;
    card.OpenedCardCharIcon = &UI::AddImage(opened, "OpenedCardCharIcon", {0, 0}, {62, 62}, {102, 102}, "");
    card.CardLevelRankImage = &UI::AddImage(opened, "CardLevelRankImage", {0, 0}, {152, 40}, {52, 52}, "");
    card.CardLevelText =
        &UI::AddText(opened, "CardLevelText", {0, 0}, {152, 88}, {64, 34}, "1", 26, Align::Center, UI::Gold);
    card.CardLevelText->bold = true;
    card.CardXPBarImage = &AddBar(opened, "CardXPBarImage", {98, 130}, {176, 26}, UI::Teal);
    card.CardXPText =
        &UI::AddText(opened, "CardXPText", {0, 0}, {98, 130}, {170, 24}, "", 18, Align::Center, UI::Paper);
    card.CardXPText->bold = true;
    // With three skills the centres are 42, 98 and 154, even about the card's middle at 98. Icons
    // are pushed from left to right, so an index in OpenedCardSkillsIcon is also the place on the
    // card. Another number of skills needs a new start and step.
    for (int i = 0; i < kCardSkills; ++i) {
        float x = 42 + 56 * float(i);
        UI::AddPanel(opened, "SkillBack" + std::to_string(i + 1), {0, 0}, {x, 168}, {48, 48}, UI::PanelDeep)
            .raycastTarget = false;
        card.OpenedCardSkillsIcon.push_back(
            &UI::AddImage(opened, "Skill" + std::to_string(i + 1), {0, 0}, {x, 168}, {44, 44}, ""));
    }
    // The rows are 22 high and 22 apart, so together they fill 194 to 260. The name box starts at
    // 262 (312 less 10 less 40), which leaves no room for a fourth row.
    card.OpenedCardHP = &AddStatRow(opened, "OpenedCardHP", 205, "1_main_health_caption", UI::Red);
    card.OpenedCardMana = &AddStatRow(opened, "OpenedCardMana", 227, "1_main_mana_caption", UI::Blue);
    card.OpenedCardDamage = &AddStatRow(opened, "OpenedCardDamage", 249, "1_main_attack_caption", UI::Gold);

    // A gold frame round the selected fighter's card.
    Object& mark = UI::AddGroup(cardObject, "SelectedMark", {0.5f, 0.5f}, {0, 0}, kCard);
    // The strips are moved inwards by half their thickness, so the frame stays inside the card and
    // takes nothing from the 6-unit gap between columns.
    const float edge = 5;
    UI::AddPanel(mark, "Top", {0.5f, 0}, {0, edge / 2}, {kCard.x, edge}, UI::Gold).raycastTarget = false;
    UI::AddPanel(mark, "Bottom", {0.5f, 1}, {0, -edge / 2}, {kCard.x, edge}, UI::Gold).raycastTarget = false;
    UI::AddPanel(mark, "Left", {0, 0.5f}, {edge / 2, 0}, {edge, kCard.y}, UI::Gold).raycastTarget = false;
    UI::AddPanel(mark, "Right", {1, 0.5f}, {-edge / 2, 0}, {edge, kCard.y}, UI::Gold).raycastTarget = false;
    mark.SetActive(false);
    card.SelectedMark = &mark;

    // Long names take a second line.
    const Vec2 nameBox{kCard.x - 2 * kCardInset, 40};
    // Anchored to the bottom edge, with its centre 10 + 20 = 30 units above it. The text key is
    // made from the key code, so a new character needs a text with the "_name" ending.
    Text& name = UI::AddFittedLabel(cardObject, "CardName", {0.5f, 1}, {0, -kCardInset - nameBox.y / 2},
                                    nameBox, keyCode + "_name", 17, Align::Center, UI::Gold);
    name.bold = true;
    name.lineSpacing = 0.9f;
}

// The panel spans x from 30 to 420, beside the card view that starts at 440. LoadMyCharacter sits
// on the panel itself and is given pointers to widgets that are children of the same panel.
void AddSelectedPanel(Object& canvas) {
    Image& frame =
        UI::AddPanel(canvas, "MyCharacterPanel", {0, 0}, {225, 412}, {390, 580}, Color::White(), "panel");
    Object& panel = frame.GetObject();
    LoadMyCharacter& shown = panel.Add<LoadMyCharacter>();
    UI::AddLabel(panel, "SelectedCaption", {0.5f, 0}, {0, 34}, {350, 34}, "1_main_selected_character", 24,
                 Align::Center, UI::Gold)
        .bold = true;
    UI::AddPanel(panel, "CharIconBack", {0, 0}, {100, 130}, {140, 140}, UI::PanelDeep);
    shown.CharIcon = &UI::AddImage(panel, "CharIcon", {0, 0}, {100, 130}, {132, 132}, "");
    shown.CharLevelRankImage = &UI::AddImage(panel, "CharLevelRankImage", {0, 0}, {232, 106}, {60, 60}, "");
    UI::AddLabel(panel, "LevelCaption", {0, 0}, {310, 100}, {100, 30}, "1_main_level_caption", 20,
                 Align::Center, UI::Paper);
    shown.CharLevelText =
        &UI::AddText(panel, "CharLevelText", {0, 0}, {310, 140}, {100, 44}, "1", 36, Align::Center, UI::Gold);
    shown.CharLevelText->bold = true;
    shown.CharXPBarImage = &AddBar(panel, "CharXPBarImage", {195, 228}, {350, 32}, UI::Teal);
    shown.CharXPText =
        &UI::AddText(panel, "CharXPText", {0, 0}, {195, 228}, {330, 28}, "", 18, Align::Center, UI::Paper);
    shown.CharXPText->bold = true;

    UI::AddLabel(panel, "SkillsCaption", {0, 0}, {195, 276}, {350, 30}, "1_main_skills_caption", 22,
                 Align::Left, UI::Gold);
    for (int i = 0; i < kPanelSkills; ++i) {
        float x = 85 + 110 * float(i);
        UI::AddPanel(panel, "SkillBack" + std::to_string(i + 1), {0, 0}, {x, 334}, {80, 80}, UI::PanelDeep);
        shown.CharSkillsIcon.push_back(
            &UI::AddImage(panel, "Skill" + std::to_string(i + 1), {0, 0}, {x, 334}, {74, 74}, ""));
    }
    auto stat = [&](const std::string& name, float y, const std::string& key, Color accent) -> Text* {
        UI::AddPanel(panel, name + "Dot", {0, 0}, {36, y}, {16, 16}, accent);
        UI::AddLabel(panel, name + "Label", {0, 0}, {140, y}, {180, 36}, key, 24, Align::Left, UI::Paper);
        Text& value = UI::AddText(panel, name, {0, 0}, {290, y}, {160, 36}, "-", 26, Align::Right, accent);
        value.bold = true;
        return &value;
    };
    // Above the dark band along the panel's bottom edge.
    shown.CharHPText = stat("CharHPText", 400, "1_main_health_caption", UI::Red);
    shown.CharManaText = stat("CharManaText", 442, "1_main_mana_caption", UI::Blue);
    shown.CharAttackText = stat("CharAttackText", 484, "1_main_attack_caption", UI::Gold);
}
}  // namespace

void BuildCharactersScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    ScreenFrame frame = ScreenFrame::Open(scene);
    SoundManager& sounds = frame.sounds;

    Object& data = scene.NewObject("GameData");
    // The card loader keeps the addresses of these two components, so GameData has to stay in the
    // scene for as long as the grid does.
    CharactersData& characters = content.AddCharactersData(data);
    SkillData& skills = content.AddSkillData(data);
    data.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();

    frame.AddBackground(UI::PanelDark);
    Object& canvas = frame.AddCanvas("CharactersCanvas", {"3_characters_title", 500, 46});
    Object& progressHolder = UI::AddGroup(canvas, "CharactersProgressBar", {1, 0}, {-240, 56}, {440, 56});
    CharactersProgressBar& progress = progressHolder.Add<CharactersProgressBar>();
    progress.ProgressText = &UI::AddText(progressHolder, "ProgressText", {0.5f, 0.5f}, {0, 0}, {440, 56}, "",
                                         26, Align::Right, UI::Paper);
    progress.ProgressText->bold = true;

    AddSelectedPanel(canvas);

    Image& view = UI::AddPanel(canvas, "CardsView", {0, 0}, {850, 412}, {820, 580}, UI::PanelDeep);
    ScrollRect& scroll = view.GetObject().Add<ScrollRect>();
    scroll.vertical = true;
    Object& grid = view.GetObject().AddChild("Cards");
    RectTransform& gridRect = grid.Add<RectTransform>();
    int cards = int(characters.AllPlayerCharactersPrefabs.size());
    // Rounds up: 9 characters give (9 + 3) / 4 = 3 rows, 8 give 2, and an empty list gives 0.
    int rows = (cards + kColumns - 1) / kColumns;
    // Stretched across the view and hung from its top edge. With the pivot at the top, extra
    // height goes downwards, and a sizeDelta width of 0 means the full width of the view.
    gridRect.anchorMin = {0, 0};
    gridRect.anchorMax = {1, 0};
    gridRect.pivot = {0.5f, 0};
    // A row takes 312 + 12, less the gap after the last row, plus 24 for the padding above and
    // below. Three rows need 3 * 324 - 12 + 24 = 984, more than the view's 580, so they scroll.
    // Change the 24 together with layout.padding.
    gridRect.sizeDelta = {0, rows * (kCard.y + kSpacing.y) - kSpacing.y + 24};
    GridLayoutGroup& layout = grid.Add<GridLayoutGroup>();
    layout.cellSize = kCard;
    layout.spacing = kSpacing;
    layout.constraintCount = kColumns;
    layout.padding = {12, 12, 12, 12};
    layout.childAlignment = Align::Top;
    scroll.content = &gridRect;

    CharactersCardLoader& cardLoader = grid.Add<CharactersCardLoader>();
    cardLoader.CharsData = &characters;
    cardLoader.SkillsData = &skills;
    // Entries that are null or have no PlayerController get no card. The key code is read from the
    // prefab, so the card's object name, its text key and the feat lookup agree.
    for (const Object* character : characters.AllPlayerCharactersPrefabs) {
        if (const PlayerController* fighter = character ? character->Get<PlayerController>() : nullptr)
            AddCard(grid, fighter->CharacterKeyCode, sounds);
    }
}

}  // namespace dh
