/*
 * Builds the menu's scene in one pass: data and service objects, then the backdrop and the stage,
 * then a canvas with the top bar, character panel, notices, menu buttons and settings window. The
 * builders create widgets and hand their pointers to the components that use them. Control leaves
 * through button actions, which play a click and then open a scene, change the language or show
 * and hide the settings window. Order counts: later siblings lie over earlier ones, and the
 * settings button needs the opener that BuildSettingsWindow makes.
 */
#include "scenes/MainMenu.h"

#include "game/collection/LoadMyCharacter.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/Languages.h"
#include "game/common/LevelLoader.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "game/flow/ApplicationTargetFrameRate.h"
#include "game/flow/SaveNotice.h"
#include "game/flow/SettingsSystem.h"
#include "game/flow/SettingsWindow.h"
#include "game/leaderboard/ProgressNotice.h"
#include "game/localisation/LanguageButtons.h"
#include "game/localisation/LanguageNotice.h"
#include "game/localisation/LanguageSystem.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "game/progression/StartDataLoad.h"
#include "game/progression/UnopenedCasesMark.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/LeaderboardSystems.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/CharacterDefinition.h"
#include "scenes/content/GameContent.h"

namespace dh {

// Only an ASCII lower-case first letter is changed. A code that starts with anything else keeps
// its spelling, and an empty code gives LanguageButton.
std::string LanguageButtonName(const std::string& code) {
    std::string name = code;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = char(name[0] - 'a' + 'A');
    return "Language" + name + "Button";
}

std::string LanguageLabelKey(const std::string& code) {
    return "1_main_language_" + code;
}

namespace {
// The language buttons' row ends left of the settings button and may reach to the title.
constexpr float kLanguageButtonWidth = 150;
constexpr float kLanguageGap = 10;
constexpr float kLanguageRowRight = -255;
// Four buttons of 150 and three gaps of 10 make 630. With its right end at -255 the row reaches
// back to -885 from the bar's right edge, which is 395 on a bar 1280 wide, 25 units past the end
// of the title's box.
constexpr float kLanguageRowWidth =
    MainMenuLanguageRoom * kLanguageButtonWidth + (MainMenuLanguageRoom - 1) * kLanguageGap;
// The stage the display copy stands on: its units are a hundred and tenth of the world's, so
// the copy keeps its battle size, with its feet 2 units below the centre of the screen.
constexpr Vec3 kStagePosition{-0.35f, -2.75f, 0};

using UI = UiFactory;

Action Then(SoundManager& sounds) {
    return FlowObjects::ClickSound(sounds);
}

// Passes the number's Text back through value, which is the loader's own field, so no lookup is
// needed later. The label starts at 58 and the number ends at 375, 15 units short of the edge of
// the 390 wide panel. The dash stands until a number is written.
void AddStatRow(Object& panel, const std::string& name, float y, const std::string& labelKey,
                const std::string& icon, Color accent, Text*& value) {
    UI::AddImage(panel, name + "Icon", {0, 0}, {40, y}, {22, 22}, icon, accent);
    UI::AddLabel(panel, name + "Label", {0, 0}, {146, y}, {176, 40}, labelKey, 24, Align::Left, UI::Paper);
    value = &UI::AddText(panel, name, {0, 0}, {300, y}, {150, 40}, "-", 26, Align::Right, accent);
    value->bold = true;
}

// The loader sits on the panel itself and gets its widget pointers as the widgets are made.
// Positions count from the panel's top left corner, with y growing downwards.
void BuildCharacterPanel(Object& canvas, const GameContent& content) {
    Image& frame =
        UI::AddPanel(canvas, "MyCharacterPanel", {0, 0}, {225, 365}, {390, 510}, Color::White(), "panel");
    Object& panel = frame.GetObject();
    LoadMyCharacter& loader = panel.Add<LoadMyCharacter>();

    loader.CharIcon = &UI::AddImage(panel, "CharIcon", {0, 0}, {85, 85}, {122, 122}, "");
    UI::AddLabel(panel, "SelectedCaption", {0, 0}, {270, 42}, {210, 34}, "1_main_selected_character", 22,
                 Align::Left, UI::Gold);
    loader.CharLevelRankImage = &UI::AddImage(panel, "CharLevelRankImage", {0, 0}, {196, 104}, {64, 64}, "");
    UI::AddLabel(panel, "LevelCaption", {0, 0}, {290, 88}, {110, 30}, "1_main_level_caption", 20, Align::Left,
                 UI::Paper);
    loader.CharLevelText =
        &UI::AddText(panel, "CharLevelText", {0, 0}, {290, 120}, {110, 40}, "1", 34, Align::Left, UI::Gold);
    loader.CharLevelText->bold = true;

    UI::AddPanel(panel, "CharXPBarFrame", {0, 0}, {195, 180}, {350, 34}, UI::PanelDeep, "bar_frame");
    Image& bar = UI::AddPanel(panel, "CharXPBarImage", {0, 0}, {195, 180}, {338, 24}, UI::Teal, "bar_fill");
    // A filled image draws just the share given by fillAmount, from 0 to 1: at 0.25 it shows 84.5
    // of its 338 units. The bar starts empty.
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0;
    bar.raycastTarget = false;
    loader.CharXPBarImage = &bar;
    loader.CharXPText =
        &UI::AddText(panel, "CharXPText", {0, 0}, {195, 180}, {330, 30}, "", 18, Align::Center, UI::Paper);
    loader.CharXPText->bold = true;

    UI::AddLabel(panel, "SkillsCaption", {0, 0}, {195, 224}, {350, 30}, "1_main_skills_caption", 22,
                 Align::Left, UI::Gold);
    Object& skills = UI::AddGroup(panel, "CharSkillsIcon", {0, 0}, {195, 280}, {350, 76});
    // The offset centres three icons on 175, half the group's width: i = 0, 1 and 2 give 79, 175
    // and 271, with 26 units free between them. Another number of skills would need another offset
    // to stay centred. The list keeps the order of the skills' indexes.
    for (int i = 0; i < kSkillsPerCharacter; ++i) {
        float x = 175 + (i - 1) * 96.0f;
        loader.CharSkillsIcon.push_back(
            &UI::AddImage(skills, "Skill" + std::to_string(i + 1), {0, 0}, {x, 38}, {70, 70}, ""));
    }

    AddStatRow(panel, "CharHPText", 342, "1_main_health_caption", "white", UI::Red, loader.CharHPText);
    AddStatRow(panel, "CharManaText", 386, "1_main_mana_caption", "white", UI::Blue, loader.CharManaText);
    AddStatRow(panel, "CharAttackText", 430, "1_main_attack_caption", "white", UI::Gold,
               loader.CharAttackText);
    (void)content;
}

// Makes the window, the SettingsSystem that hears the two toggles, and the opener that shows and
// hides the window. System and opener live on objects outside the window, so switching the window
// off does not switch them off.
void BuildSettingsWindow(Scene& scene, Object& canvas, SoundManager& sounds) {
    Object& window = UI::AddGroup(canvas, "SettingsWindowObject", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    UI::AddBackdrop(window, "Dim", {0, 0, 0, 0.62f});
    Object& panel =
        UI::AddPanel(window, "SettingsPanel", {0.5f, 0.5f}, {0, 0}, {560, 460}, Color::White(), "panel")
            .GetObject();
    UI::AddLabel(panel, "Title", {0.5f, 0}, {0, 52}, {500, 50}, "1_settings_window_title", 38, Align::Center,
                 UI::Gold)
        .bold = true;

    Object& holder = scene.NewObject("SettingsSystem");
    SettingsSystem& settings = holder.Add<SettingsSystem>();
    // BuildMainMenu finds this object by its name and takes the component from it, so the name
    // must be the same in both places.
    SettingsWindow& opener = scene.NewObject("SettingsWindow").Add<SettingsWindow>();
    opener.SettingsWindowObject = &window;

    UI::AddImage(panel, "SoundsIcon", {0.5f, 0}, {-190, 156}, {76, 76}, "icon_sound");
    Toggle& soundsToggle =
        UI::AddToggle(panel, "SoundsToggle", {0.5f, 0}, {46, 156}, {342, UI::TapSize}, "1_settings_sounds");
    // Toggle and system are linked both ways: the listener carries a change to the system, and the
    // pointer lets the system reach the toggle. The music toggle below needs both links too.
    soundsToggle.AddListener(BoolAction::Bind(&settings, &SettingsSystem::SoundsToggleChanged));
    settings.SoundsToggle = &soundsToggle;

    UI::AddImage(panel, "MusicIcon", {0.5f, 0}, {-190, 256}, {76, 76}, "icon_music");
    Toggle& musicToggle =
        UI::AddToggle(panel, "MusicToggle", {0.5f, 0}, {46, 256}, {342, UI::TapSize}, "1_settings_music");
    musicToggle.AddListener(BoolAction::Bind(&settings, &SettingsSystem::MusicToggleChanged));
    settings.MusicToggle = &musicToggle;

    UI::AddButton(panel, "SettingsCloseButton", {0.5f, 0}, {0, 376}, {260, UI::TapSize},
                  "1_settings_close_button",
                  {Then(sounds), Action::Bind(&opener, &SettingsWindow::SetSettingsWindowObject, false)},
                  Color::White(), "button_red", 30);
}
}  // namespace

void BuildMainMenu(Scene& scene) {
    const GameContent& content = GameContent::Get();

    // The data step and the wipe run before anything else of the menu starts (see their order).
    Object& startUp = scene.NewObject("StartDataLoad");
    startUp.Add<StartDataLoad>();
    startUp.Add<ResetPlayerPrefs>();
    scene.NewObject("ApplicationTargetFrameRate").Add<ApplicationTargetFrameRate>();

    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);
    content.AddSkillData(data);
    data.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();

    // Brings the loader, the languages and the sounds that the button actions below are bound to,
    // so it has to come before the buttons.
    ScreenFrame frame = ScreenFrame::Open(scene);
    LevelLoader& loader = frame.loader;
    LanguageSystem& languages = frame.languages;
    SoundManager& sounds = frame.sounds;

    // The id, the score and its upload; they start after the data step, the settings and the
    // language, which they rely on.
    AddLeaderboardSystems(scene.NewObject("Leaderboard"));

    Object& background = frame.AddBackground(UI::PanelDark);
    // The pieces lie over each other in the order they are added: plain colour, arena, then a
    // floor strip over the lowest 160 units, whose alpha of 0.7 lets the arena show through.
    UI::AddBackdrop(background, "Arena", {0.30f, 0.28f, 0.42f, 1}, "bg_arena_01");
    UI::AddPanel(background, "Floor", {0.5f, 1}, {0, -80}, {1280, 160}, {0.137f, 0.122f, 0.212f, 0.7f});

    // Despite its name this is a plain scene object; the menu's widgets go on MenuCanvas below. At
    // a scale of 1/110 a child placed 220 units up stands 2 world units higher.
    Object& stage = scene.NewObject("MainCanvas");
    stage.localPosition = kStagePosition;
    stage.localScale = {1.0f / 110, 1.0f / 110, 1.0f / 110};
    scene.NewObject("CharacterPrefabLoadForShow").Add<CharacterPrefabLoadForShow>().MainCanvas = &stage;

    Object& canvas = UI::AddCanvas(scene, "MenuCanvas", 0);

    Image& topBar = UI::AddPanel(canvas, "TopBar", {0.5f, 0}, {0, 50}, {1280, 100}, UI::PanelDeep);
    UI::AddPanel(topBar.GetObject(), "Edge", {0.5f, 1}, {0, -2}, {1280, 4}, UI::Ink).raycastTarget = false;
    UI::AddLabel(topBar.GetObject(), "Title", {0, 0.5f}, {200, 0}, {340, 70}, "1_main_title", 48, Align::Left,
                 UI::Gold)
        .bold = true;
    LanguageButtons& marks = topBar.GetObject().Add<LanguageButtons>();
    marks.ActivePicture = UI::Art("button");
    marks.IdlePicture = UI::Art("button_blue");
    marks.ActiveLabelColor = UI::Ink;
    marks.IdleLabelColor = UI::Paper;
    // One button for each language file, right-aligned in the room between the title and the
    // settings button.
    Object& row =
        UI::AddGroup(topBar.GetObject(), "LanguageButtons", {1, 0.5f},
                     {kLanguageRowRight - kLanguageRowWidth / 2, 0}, {kLanguageRowWidth, UI::TapSize});
    HorizontalLayoutGroup& line = row.Add<HorizontalLayoutGroup>();
    line.spacing = kLanguageGap;
    // With fewer languages the free space falls on the title's side: two buttons take 310 of the
    // 630 units and still end at the row's right edge.
    line.childAlignment = Align::Right;
    for (const std::string& code : GameContent::Get().Languages()) {
        Button& button =
            UI::AddButton(row, LanguageButtonName(code), {0, 0.5f}, {0, 0},
                          {kLanguageButtonWidth, UI::TapSize}, LanguageLabelKey(code),
                          {Then(sounds), Action::Bind(&languages, &LanguageSystem::ChangeLanguage, code)},
                          Color::White(), "button_blue", 26);
        // Ties the code to the button's picture and label, so the look of a language's button can
        // be set without searching for it.
        marks.Choices.push_back({code, button.targetGraphic, button.GetObject().GetInChildren<Text>()});
    }

    BuildCharacterPanel(canvas, content);

    // Beside the Play button, clear of the panel: only shown when progress cannot be saved.
    SaveNotice& notice = canvas.AddChild("SaveNotice").Add<SaveNotice>();
    Image& banner = UI::AddPanel(canvas, "SaveNoticeBanner", {0, 1}, {222, -60}, {410, 84}, UI::Red, "panel");
    banner.raycastTarget = false;
    // The component sits on a child of its own and only points at the banner, so the banner can be
    // switched off without switching off the component. The two notices below are built the same
    // way.
    notice.Banner = &banner.GetObject();
    notice.NoticeText = &UI::AddText(banner.GetObject(), "SaveNoticeText", {0.5f, 0.5f}, {0, 0}, {380, 72},
                                     "", 18, Align::Center, UI::Paper);
    notice.NoticeText->bold = true;

    // In the top bar between the title and the language buttons: only shown when the chosen
    // language's file could not be used and English stands in.
    LanguageNotice& languageNotice = canvas.AddChild("LanguageNotice").Add<LanguageNotice>();
    Image& languageBanner =
        UI::AddPanel(canvas, "LanguageNoticeBanner", {0, 0}, {515, 50}, {370, 80}, UI::Red, "panel");
    languageBanner.raycastTarget = false;
    languageNotice.Banner = &languageBanner.GetObject();
    languageNotice.NoticeText = &UI::AddText(languageBanner.GetObject(), "LanguageNoticeText", {0.5f, 0.5f},
                                             {0, 0}, {340, 68}, "", 18, Align::Center, UI::Paper);
    languageNotice.NoticeText->bold = true;

    // What the board's replayed battles mean for this save, said once: over the stage, under the
    // top bar, clear of the character panel and the menu buttons.
    ProgressNotice& boardNotice = canvas.AddChild("ProgressNotice").Add<ProgressNotice>();
    // On a canvas 1280 wide this spans 420 to 840: it begins where the character panel ends and
    // stops 80 short of the menu column. Its top at 112 leaves 12 units under the top bar.
    Image& boardBanner = UI::AddPanel(canvas, "ProgressNoticeBanner", {0.5f, 0}, {-10, 160}, {420, 96},
                                      UI::PanelDeep, "panel");
    boardBanner.raycastTarget = false;
    boardNotice.Banner = &boardBanner.GetObject();
    boardNotice.NoticeText = &UI::AddText(boardBanner.GetObject(), "ProgressNoticeText", {0.5f, 0.5f}, {0, 0},
                                          {390, 84}, "", 20, Align::Center, UI::Paper);
    boardNotice.NoticeText->bold = true;

    // One row makes one button: its object name, the key of its label and the scene it opens. The
    // table's order is the order from top to bottom.
    struct Entry {
        const char* name;
        const char* labelKey;
        const char* scene;
    };
    const Entry entries[] = {
        {"CharactersButton", "1_main_characters_button", "CharactersScene"},
        {"CasesButton", "1_main_cases_button", "CasesScene"},
        {"SecretsButton", "1_main_secrets_button", "SecretsScene"},
        {"LeaderboardButton", "1_main_leaderboard_button", "LeaderboardScene"},
        {"ProfileButton", "1_main_profile_button", "ProfileScene"},
        {"HelpButton", "1_main_help_button", "HelpScene"},
    };
    // Buttons a fingertip tall, from just under the top bar down to the foot of PLAY: room for
    // six. A seventh needs a shorter gap or a second column; `overflows` reports it until then.
    Object& column = UI::AddGroup(canvas, "MenuButtons", {1, 0}, {-195, 387}, {330, 554});
    // The list places the buttons, so AddButton gets zero positions. Five gaps of 10 leave 504 of
    // the column's 554 units, so six buttons fit as long as each is at most 84 tall.
    VerticalLayoutGroup& list = column.Add<VerticalLayoutGroup>();
    list.spacing = 10;
    list.childAlignment = Align::Top;
    for (const Entry& entry : entries) {
        Button& button = UI::AddButton(
            column, entry.name, {0.5f, 0}, {0, 0}, {330, UI::TapSize}, entry.labelKey,
            {Then(sounds), FlowObjects::OpenScene(loader, entry.scene)}, Color::White(), "button_blue", 30);
        // The name is a plain char pointer, so it is wrapped in a string to compare the letters
        // and not the addresses.
        if (std::string(entry.name) == "CasesButton") {
            // Cases waiting to be opened: a red mark with their count at the button's right end.
            Image& mark = UI::AddPanel(button.GetObject(), "UnopenedCasesMark", {1, 0.5f}, {-36, 0}, {48, 48},
                                       Color::White(), "button_red");
            mark.raycastTarget = false;
            Text& count = UI::AddText(mark.GetObject(), "UnopenedCasesCount", {0.5f, 0.5f}, {0, 0}, {46, 40},
                                      "", 26, Align::Center, UI::Paper);
            count.bold = true;
            count.wrap = false;
            // The marker has a scene object of its own, so hiding the mark does not switch off the
            // component that counts for it.
            UnopenedCasesMark& marker = scene.NewObject("UnopenedCasesMarker").Add<UnopenedCasesMark>();
            marker.Mark = &mark.GetObject();
            marker.CountText = &count;
        }
    }

    UI::AddButton(canvas, "PlayButton", {0.5f, 1}, {0, -72}, {340, 96}, "1_main_play_button",
                  {Then(sounds), FlowObjects::OpenScene(loader, "LevelMap")}, Color::White(), "button", 42,
                  UI::Ink);

    // The settings window lies over everything else of the menu, so it is authored last.
    BuildSettingsWindow(scene, canvas, sounds);
    // The object exists only once BuildSettingsWindow has run, and the result is used without a
    // test for null, so the two steps must keep this order.
    SettingsWindow* opener = scene.FindObject("SettingsWindow")->Get<SettingsWindow>();
    // Made last because it needs the opener, but as a child of the top bar it still lies beneath
    // the open settings window.
    UI::AddButton(topBar.GetObject(), "SettingsButton", {1, 0.5f}, {-125, 0}, {200, UI::TapSize},
                  "1_main_settings_button",
                  {Then(sounds), Action::Bind(opener, &SettingsWindow::SetSettingsWindowObject, true)},
                  Color::White(), "button_green", 26);
}

}  // namespace dh
