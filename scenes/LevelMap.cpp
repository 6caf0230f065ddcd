/*
 * Builds the level map screen: a card for each level of the content, one shared window that shows
 * a chosen level, and a pointer over the first card. Level definitions are copied into a
 * ThatLevelInfo on each card, while LevelsProgressSystem holds the window's widgets and the list
 * of cards. The window is built before the cards because it supplies that list, and the cards are
 * linked to their predecessors last, once all of them exist. Starting the pre-battle scene is left
 * to the window's play button; a card's own click goes to its ThatLevelInfo.
 */
#include "scenes/LevelMap.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/collection/FirstPlayPointer.h"
#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/RadialLayout.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/LevelLoader.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SoundManager.h"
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
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

namespace dh {

namespace {
using UI = UiFactory;

// Shared with the level loader, so the card drawn here has the size the loader works with. The
// gold frame and the pointer's height are derived from it too.
constexpr Vec2 kButtonSize = LevelsLoader::CardSize;
constexpr float kIcon = 42;
constexpr float kWindowIcon = 112;
// The closed-card cover: the character's own icon, darkened, swept away as cards come in.
constexpr Color kCover{0.114f, 0.106f, 0.165f, 0.88f};

// The icon gets no picture here, so the caller or a later step must supply one. The cover is a
// child named "Cover" and only the icon is returned, so code that needs the cover has to reach it
// through the icon.
Image& AddIconWithCover(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, float size) {
    Image& icon = UI::AddImage(parent, name, anchor, position, {size, size}, "");
    Image& cover = UI::AddBackdrop(icon.GetObject(), "Cover", kCover);
    cover.type = Image::Type::Filled;
    cover.fillMethod = Image::FillMethod::Radial360;
    cover.fillOrigin = 0;
    cover.fillClockwise = true;
    cover.preserveAspect = true;
    cover.raycastTarget = false;
    return icon;
}

// Filled stars, one more than the level's strength.
void AddStrength(Object& parent, int strength, Vec2 anchor, Vec2 position, float star) {
    // Strength counts from 0, so the weakest level still shows one star. With strength 2 and star
    // size 14 the pill is 3 * 14 + 12 = 54 wide and the stars are centred at 13, 27 and 41, which
    // leaves 6 free at either end.
    int count = strength + 1;
    Image& pill =
        UI::AddPanel(parent, "Strength", anchor, position, {count * star + 12, star + 8}, UI::PanelDeep);
    pill.raycastTarget = false;
    for (int i = 0; i < count; ++i)
        UI::AddImage(pill.GetObject(), "Star" + std::to_string(i + 1), {0, 0.5f},
                     {6 + star * (float(i) + 0.5f), 0}, {star, star}, "star");
}

// Fills everything a card knows about its own level. PreviousLevels stays empty here, because the
// cards it points to may not have been built yet; BuildLevelMap adds them afterwards.
ThatLevelInfo& AddLevelButton(Object& map, const LevelDefinition& level, int index,
                              const LevelsContent& levels, SoundManager& sounds) {
    // Object names count from 1, while LevelIndex below counts from 0.
    std::string name = "Level" + std::to_string(index + 1);
    Button& button = UI::AddButton(map, name, {0, 0}, level.at, kButtonSize, "",
                                   {FlowObjects::ClickSound(sounds)}, Color::White(), "panel");
    Object& card = button.GetObject();
    ThatLevelInfo& info = card.Add<ThatLevelInfo>();
    info.LevelIndex = index;
    // Bound separately from the click sound because the info sits on the button's own object and
    // so can't exist before the button does.
    button.AddListener(Action::Bind(&info, &ThatLevelInfo::LevelClicked));

    info.LevelImageImage = &UI::AddImage(card, "LevelImage", {0.5f, 0}, {0, 64}, {184, 104}, level.picture);
    info.LevelImageImage->preserveAspect = false;
    // The offset is half the pill's width plus 8, which keeps the pill's right edge 8 inside the
    // card for any strength. For strength 2 that is 3 * 7 + 14 = 35, against a half width of 27.
    // The 7 is half the star size, so the two change together.
    AddStrength(card, level.strength, {1, 0}, {-((level.strength + 1) * 7.0f + 14), 24}, 14);
    info.LevelNameTextDisplay =
        &UI::AddText(card, "LevelName", {0.5f, 0}, {0, 134}, {196, 28}, "", 18, Align::Center, UI::Paper);
    info.LevelNameTextDisplay->bold = true;
    info.LevelNameTextDisplay->wrap = false;
    // A conquered level wears a gold frame and its badge; a locked one its lock.
    Object& conquered = UI::AddGroup(card, "ConqueredMark", {0.5f, 0.5f}, {0, 0}, kButtonSize);
    // Each strip is centred half its thickness in from the border, so the frame lies wholly inside
    // the card. The strips and the badge ignore taps, which then reach the button beneath.
    const float edge = 5;
    UI::AddPanel(conquered, "Top", {0.5f, 0}, {0, edge / 2}, {kButtonSize.x, edge}, UI::Gold).raycastTarget =
        false;
    UI::AddPanel(conquered, "Bottom", {0.5f, 1}, {0, -edge / 2}, {kButtonSize.x, edge}, UI::Gold)
        .raycastTarget = false;
    UI::AddPanel(conquered, "Left", {0, 0.5f}, {edge / 2, 0}, {edge, kButtonSize.y}, UI::Gold).raycastTarget =
        false;
    UI::AddPanel(conquered, "Right", {1, 0.5f}, {-edge / 2, 0}, {edge, kButtonSize.y}, UI::Gold)
        .raycastTarget = false;
    UI::AddImage(conquered, "ConqueredBadge", {0, 0}, {26, 26}, {60, 60}, "level_conquered").raycastTarget =
        false;
    // Hidden from the start, like the lock below; info keeps both so that either can be switched
    // on later.
    conquered.SetActive(false);
    info.ConqueredMark = &conquered;
    Image& lock = UI::AddImage(card, "LockedMark", {0.5f, 0}, {0, 64}, {64, 64}, "lock");
    lock.raycastTarget = false;
    lock.GetObject().SetActive(false);
    info.LockedMark = &lock.GetObject();

    Object& row = UI::AddGroup(card, "Enemies", {0.5f, 0}, {0, 174}, {196, 46});
    float step = kIcon + 6;
    // Centres the row on the card: three characters start at -48 and go on to 0 and 48, a single
    // one sits at 0. The size is cast to float before 1 is taken off, since an unsigned 0 would
    // wrap round. Four icons take 186 of the row's 196; a fifth would stick out.
    float first = -(float(level.characters.size()) - 1) * step / 2;
    for (std::size_t i = 0; i < level.characters.size(); ++i) {
        Image& icon = AddIconWithCover(row, "Icon" + std::to_string(i + 1), {0.5f, 0.5f},
                                       {first + step * float(i), 0}, kIcon);
        // Icon and character are added in the same turn, so the same index in both lists means the
        // same enemy.
        info.EnemiesIcons.push_back(&icon);
        info.LevelEnemies.push_back(level.characters[i]);
    }
    info.IsDefaultLevel = level.isDefault;
    info.LevelName_TranslationKeyCode = level.nameKey;
    info.LevelImage = levels.PictureOf(level.picture);
    info.LevelBGs = levels.Backgrounds(level);
    // The raw strength, one less than the number of stars on the card.
    info.LevelCharactersLevel = level.strength;
    return info;
}

// The clips find their targets by the names "Panel" and "Dim", so those two children of the window
// must keep their names.
std::shared_ptr<const AnimatorController> WindowController() {
    Color dim{0, 0, 0, 0.62f};
    // Switches the panel on at time 0 because the closing clip leaves it off. The scale overshoots
    // to 1.04 before it settles at 1.
    auto open = ClipBuilder("level_window_open", 0.3f)
                    .Active("Panel", {{0, true}})
                    .UniformScale("Panel", {{0, 0.72f}, {0.2f, 1.04f}, {0.3f, 1}})
                    .Fade("Dim", dim, {{0, 0}, {0.2f, 0.62f}})
                    .Build();
    // The length comes from CloseSeconds but the last keys are written out as 0.45, so a change to
    // one calls for a change to the other.
    auto close = ClipBuilder("level_window_close", LevelsProgressSystem::CloseSeconds)
                     .UniformScale("Panel", {{0, 1}, {0.12f, 1.04f}, {0.45f, 0.6f}})
                     .Fade("Dim", dim, {{0, 0.62f}, {0.45f, 0}})
                     .Active("Panel", {{0, true}, {0.45f, false}})
                     .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "level_window";
    controller->AddState("Shown", nullptr);
    // Neither clip loops, so the window moves once for each trigger and doesn't open or close over
    // and over.
    controller->AddState("Open", open, {.loop = false});
    controller->AddState("Close", close, {.loop = false});
    controller->OnTrigger("open", "Open");
    controller->OnTrigger("close", "Close");
    return controller;
}

LevelsProgressSystem& AddLevelWindow(Scene& scene, Object& canvas, const LevelsContent& levels,
                                     LevelLoader& loader, SoundManager& sounds) {
    LevelsProgressSystem& progress = scene.NewObject("LevelsProgressSystem").Add<LevelsProgressSystem>();

    Object& window = UI::AddGroup(canvas, "LevelWindow", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    // The dim lies over the whole map, so taps reach nothing but the window while it shows.
    UI::AddBackdrop(window, "Dim", {0, 0, 0, 0.62f});
    Object& panel =
        UI::AddPanel(window, "Panel", {0.5f, 0.5f}, {0, 10}, {960, 600}, Color::White(), "panel").GetObject();
    progress.LevelWindow = &window;

    progress.LevelWindowLevelNameText = &UI::AddText(panel, "LevelWindowLevelNameText", {0.5f, 0}, {0, 56},
                                                     {760, 60}, "", 42, Align::Center, UI::Gold);
    progress.LevelWindowLevelNameText->bold = true;
    // Added before the picture and with the same centre, so it lies behind it and shows as a
    // border 6 wide on every side.
    UI::AddPanel(panel, "LevelWindowLevelImageFrame", {0, 0}, {260, 236}, {432, 252}, UI::Ink);
    progress.LevelWindowLevelImage =
        &UI::AddImage(panel, "LevelWindowLevelImage", {0, 0}, {260, 236}, {420, 240}, "");
    progress.LevelWindowLevelImage->preserveAspect = false;

    UI::AddLabel(panel, "OpponentsCaption", {0, 0}, {712, 124}, {360, 40}, "2_level_window_opponents", 28,
                 Align::Center, UI::Paper)
        .bold = true;
    // The characters stand on a gentle arc around a centre far above them, the middle one lowest.
    Object& fan = UI::AddGroup(panel, "LevelWindowEnemies", {0, 0}, {712, -30}, {360, 10});
    // Three icons at 25 degree steps span 245 to 295, centred on 270, which points straight down.
    // At radius 300 neighbours are about 130 apart; four icons squeezed into 66 degrees have 22
    // degree steps and are still about 114 apart, just over the icon size of 112.
    RadialLayout& arc = fan.Add<RadialLayout>();
    arc.fDistance = 300;
    arc.MinAngle = 0;
    arc.MaxAngle = 50;
    arc.StartAngle = 245;
    progress.LevelWindowEnemiesArc = &arc;
    // One icon for each character of the level that has the most; a 25 degree step keeps icons of
    // this size apart, and at four the arc closes up a little to stay clear of the level's picture.
    progress.ArcStepAngle = 25;
    progress.ArcMostSpan = 66;
    progress.ArcMiddleAngle = 270;
    std::size_t icons = 0;
    for (const LevelDefinition& level : levels.Levels())
        icons = std::max(icons, level.characters.size());
    for (std::size_t i = 0; i < icons; ++i) {
        Image& icon =
            AddIconWithCover(fan, "WindowIcon" + std::to_string(i + 1), {0.5f, 0.5f}, {0, 0}, kWindowIcon);
        progress.LevelWindowEnemiesIcons.push_back(&icon);
    }

    UI::AddLabel(panel, "ArenasCaption", {0, 0}, {260, 396}, {420, 36}, "2_level_window_arenas", 26,
                 Align::Center, UI::Paper)
        .bold = true;
    for (int i = 0; i < LevelsLoader::MostBackgrounds; ++i) {
        // Two previews are centred at 152 and 368. Their frames are 206 wide, which leaves a gap
        // of 10, and the pair is centred on 260 like the level's picture above.
        float x = 152 + 216 * float(i);
        UI::AddPanel(panel, "LevelBgFrame" + std::to_string(i + 1), {0, 0}, {x, 486}, {206, 118}, UI::Ink);
        Image& preview =
            UI::AddImage(panel, "LevelBg" + std::to_string(i + 1), {0, 0}, {x, 486}, {196, 110}, "");
        preview.preserveAspect = false;
        progress.LevelBgImages.push_back(&preview);
    }

    // The button carries no level of its own; it only plays the click and opens the scene.
    UI::AddButton(panel, "LevelWindowPlayButton", {0, 0}, {712, 486}, {330, 100}, "2_level_window_play",
                  {FlowObjects::ClickSound(sounds), FlowObjects::OpenScene(loader, "PreGameScene")},
                  Color::White(), "button_green", 40, UI::Ink);
    UI::AddButton(
        panel, "LevelWindowCloseButton", {1, 0}, {-36, 36}, {UI::TapSize, UI::TapSize}, "",
        {FlowObjects::ClickSound(sounds), Action::Bind(&progress, &LevelsProgressSystem::CloseLevelWindow)},
        Color::White(), "icon_close");

    Object& spare = UI::AddGroup(panel, "LevelWindowSpareIcons", {0, 0}, {712, 300}, {360, 10});
    // An inactive parent, so an icon placed under it isn't shown.
    spare.SetActive(false);
    progress.LevelWindowSpareIcons = &spare;

    // The animator sits on the window itself, the parent of both animated children. The window is
    // hidden only once it is fully built.
    window.Add<Animator>(WindowController());
    window.SetActive(false);

    // What a tap on a locked level says, in the band of road between the two rows of cards (left of
    // the cove, whose card reaches up into it), so that it hides no card while it shows.
    Image& notice =
        UI::AddPanel(canvas, "LockedNotice", {0, 0}, {505, 400}, {890, 76}, Color::White(), "panel_dark");
    // Covers x 60 to 950 and y 362 to 438 of the map, and lets taps through to whatever lies under
    // it.
    notice.raycastTarget = false;
    progress.LockedNoticeText = &UI::AddText(notice.GetObject(), "LockedNoticeText", {0.5f, 0.5f}, {0, 0},
                                             {860, 66}, "", 22, Align::Center, UI::Paper);
    progress.LockedNotice = &notice.GetObject();
    notice.GetObject().SetActive(false);
    return progress;
}
}  // namespace

void BuildLevelMap(Scene& scene) {
    const GameContent& content = GameContent::Get();
    const LevelsContent& levels = LevelsContent::Get();

    ScreenFrame frame = ScreenFrame::Open(scene);
    LevelLoader& loader = frame.loader;
    SoundManager& sounds = frame.sounds;

    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);

    // What the pre-battle screen finds when no level was opened yet: the first level.
    LevelToPreSceneDataBox& box = scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>();
    // Without levels there is no first one to take, and the box keeps its defaults.
    if (!levels.Levels().empty()) {
        const LevelDefinition& first = levels.Levels().front();
        box.EnemyCharacterKeyCode = first.characters;
        box.BGSprites = levels.Backgrounds(first);
        box.EnemyMultiCoefLevel = first.strength;
    }

    Object& background = frame.AddBackground(UI::PanelDark);
    UI::AddBackdrop(background, "MapPicture", Color::White(), "map_world");
    Object& canvas = frame.AddCanvas("MapCanvas", {"2_levels_title", 520, 42, ScreenTitle::Style::Panel});

    Object& map = UI::AddGroup(canvas, "Levels", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    // Authored after the level buttons' group, so the window lies over them.
    LevelsProgressSystem& progress = AddLevelWindow(scene, canvas, levels, loader, sounds);
    for (std::size_t i = 0; i < levels.Levels().size(); ++i) {
        ThatLevelInfo& info = AddLevelButton(map, levels.Levels()[i], int(i), levels, sounds);
        // Added in content order, so a level's index is also its card's index here; the linking
        // loop at the end relies on that.
        progress.AllLevelsObjects.push_back(&info.GetObject());
    }
    if (!levels.Levels().empty()) {
        // "Start here!" over the first stage, until the first battle.
        Vec2 at = levels.Levels().front().at;
        // Measured from the card's centre: half the card's height up, then 44 more. The pill is 60
        // tall, so its lower edge ends 14 above the card.
        Image& pill = UI::AddPanel(map, "FirstPlayPointer", {0, 0}, {at.x, at.y - kButtonSize.y / 2 - 44},
                                   {270, 60}, Color::White(), "button");
        pill.raycastTarget = false;
        Text& label = UI::AddLabel(pill.GetObject(), "Text", {0.5f, 0.5f}, {0, -2}, {250, 52},
                                   "2_first_level_pointer", 26, Align::Center, UI::Ink);
        label.bold = true;
        label.wrap = false;
        label.raycastTarget = false;
        // The component has an object of its own, so hiding the pill doesn't switch off the object
        // that controls it.
        scene.NewObject("FirstPlayPointerSystem").Add<FirstPlayPointer>().Pointer = &pill.GetObject();
    }
    // A second pass, because a level may name a predecessor that comes later in the list. Each id
    // must belong to a level in the list, as its index is used directly.
    for (std::size_t i = 0; i < levels.Levels().size(); ++i) {
        ThatLevelInfo* info = progress.AllLevelsObjects[i]->Get<ThatLevelInfo>();
        for (const std::string& id : levels.Levels()[i].previous)
            info->PreviousLevels.push_back(progress.AllLevelsObjects[std::size_t(levels.IndexOf(id))]);
    }
}

}  // namespace dh
