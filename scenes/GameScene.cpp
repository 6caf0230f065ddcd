/*
 * Assembles the battle screen from code: background, bars, action buttons, skills, sounds, pause
 * and outcome windows, and the components that run the fight. BuildGameScene packs the game's
 * content into a BattleSceneContent and passes it to BuildBattleScene, which does the assembly,
 * then adds the music. The order of creation matters: the key bindings come before the buttons
 * that register with them, the sound manager before the pause widgets that use it, and
 * DataBoxCollect after everything the fighters look up. The screen is made of stacked canvases
 * whose numbers set what covers what: background -10, damage numbers 5, buttons and bars 10, guide
 * 12, pause 15, outcome 20.
 */
#include "scenes/GameScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleCountdown.h"
#include "game/battle/BattleGuide.h"
#include "game/battle/BattleHint.h"
#include "game/battle/BattlePause.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/CharacterSpawner.h"
#include "game/battle/DamageNumbers.h"
#include "game/battle/DataBoxCollect.h"
#include "game/battle/EnemySkillsFiller.h"
#include "game/battle/SkillsFiller.h"
#include "game/battle/SkillsManager.h"
#include "game/battle/ValueBar.h"
#include "game/common/CameraShake.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "game/flow/SettingsSystem.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Action.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/BoolAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/world/Camera.h"
#include "scenes/OutcomeWindows.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/CharacterDefinition.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {

// What the scene shows when it is opened without the map and the pre-battle screen before it.
constexpr const char* kDirectEnemy = "char01_enemy";
const std::vector<std::string> kDirectLevelCharacters = {"char01_player", "char02_player", "char03_player"};
constexpr float kAttackReload = 0.8f;
constexpr float kHealReload = 8.0f;
constexpr float kShakeAmount = 0.15f;

using UI = UiFactory;

// A bar frame with the filled bar (the tagged object, carrying the bar component) and its text.
template <class Bar>
void AddBar(Object& hud, const char* tag, Vec2 centre, Vec2 size, Color colour, bool fromRight,
            float fontSize) {
    Image& frame =
        UI::AddPanel(hud, std::string(tag) + "Frame", {0, 0}, centre, size, Color::White(), "bar_frame");
    frame.raycastTarget = false;
    Image& fill = UI::AddBackdrop(frame.GetObject(), tag, colour, "bar_fill", 5);
    Object& bar = fill.GetObject();
    // The player's and the enemy's bars use the same component type, so the tag is what tells them
    // apart. It goes on the fill, the object that carries the component, and not on the frame.
    bar.tag = tag;
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    // 0 fills from the left and 1 from the right, so the enemy's bars mirror the player's and
    // shrink towards the enemy's own avatar.
    fill.fillOrigin = fromRight ? 1 : 0;
    fill.raycastTarget = false;
    Text& text = UI::AddFilledText(bar, "Value", "0 / 0", fontSize, Align::Center, UI::Paper);
    text.bold = true;
    text.wrap = false;
    Bar& component = bar.Add<Bar>();
    component.BarSprite = &fill;
    component.BarValueText = &text;
}

void AddAvatar(Object& hud, const char* tag, Vec2 centre) {
    Image& frame = UI::AddPanel(hud, std::string(tag) + "Frame", {0, 0}, centre, {112, 112}, Color::White(),
                                "panel_dark");
    frame.raycastTarget = false;
    Image& image = UI::AddBackdrop(frame.GetObject(), tag, Color::White(), "", 6);
    image.GetObject().tag = tag;
    image.preserveAspect = true;
    image.raycastTarget = false;
}

// A white bar of a glyph drawn from plain rectangles (a sword, a plus), so that the attack and
// heal buttons need no words and no art of their own; `offset` moves it from the centre, in
// parts of the button.
void AddStroke(Object& parent, const char* name, Vec2 size, float degrees, Vec2 offset = {0, 0}) {
    // The offset is added to the anchor and not to the position, so a glyph keeps its shape on a
    // button of another size: 0.06 is 9 units on a button of 150.
    Image& stroke =
        UI::AddPanel(parent, name, {0.5f + offset.x, 0.5f + offset.y}, {0, 0}, size, UI::Paper, "white");
    stroke.GetObject().localRotation = degrees;
    stroke.raycastTarget = false;
}

// The pointers are borrowed, so the strings behind them must live at least through the call to
// AddActionButton. A null sprite is allowed and is replaced there before use; the other strings
// are used unchecked.
struct ButtonSpec {
    const char* name;
    const char* job;
    const char* sprite;
    Vec2 centre;
    float size;
    const char* key;
};

// Builds the parts that the attack, heal and skill buttons share and lets the job decide the rest.
// Children are created from back to front: glyph, reload sweep, mana overlay, price, key hint; a
// new part has to go in at its proper depth. OnStartAttack and the reload time are left to the
// caller.
AttackButton& AddActionButton(Object& hud, const ButtonSpec& spec, KeyBindings& keys) {
    Button& button = UI::AddButton(hud, spec.name, {0, 0}, spec.centre, {spec.size, spec.size}, "", {},
                                   Color::White(), spec.sprite ? spec.sprite : "");
    Object& buttonObject = button.GetObject();
    AttackButton& action = buttonObject.Add<AttackButton>();
    action.SkillJob = spec.job;

    // Copied into a string so that the comparisons below look at the text and not at the pointers.
    std::string job = spec.job;
    if (job == "attack") {
        // A sword pointing up and to the right: blade, cross-guard and grip.
        AddStroke(buttonObject, "Blade", {spec.size * 0.62f, spec.size * 0.11f}, 45, {0.06f, -0.06f});
        // Turned the other way from the blade, so that they cross at a right angle. On a button of
        // 150 the offset puts its centre 25.5 units left of and below the middle, between blade
        // and grip.
        AddStroke(buttonObject, "Guard", {spec.size * 0.36f, spec.size * 0.09f}, -45, {-0.17f, 0.17f});
        AddStroke(buttonObject, "Grip", {spec.size * 0.2f, spec.size * 0.09f}, 45, {-0.25f, 0.25f});
    } else if (job == "heal") {
        AddStroke(buttonObject, "CrossA", {spec.size * 0.56f, spec.size * 0.16f}, 0);
        AddStroke(buttonObject, "CrossB", {spec.size * 0.16f, spec.size * 0.56f}, 0);
    }

    // A translucent sheet over the glyph, so the button can still be recognised while the sweep
    // covers it. AttackButton gets the image itself, since a radial sweep is driven through
    // fillAmount.
    Image& sweep = UI::AddBackdrop(buttonObject, "ReloadOverlay", {0.11f, 0.11f, 0.16f, 0.7f}, "white", 4);
    sweep.type = Image::Type::Filled;
    sweep.fillMethod = Image::FillMethod::Radial360;
    sweep.fillOrigin = 0;
    sweep.raycastTarget = false;
    action.ReloadImage = &sweep;

    // The attack button gets neither this overlay nor the price below, so NoManaSkillImage and
    // PriceText are not assigned for it. The field takes the object and not the image, so the
    // overlay can be switched on or off whole.
    if (job != "attack") {
        Image& noMana =
            UI::AddBackdrop(buttonObject, "NoManaOverlay", {0.14f, 0.33f, 0.66f, 0.65f}, "white", 4);
        noMana.raycastTarget = false;
        action.NoManaSkillImage = &noMana.GetObject();
    }

    if (job != "attack") {
        // The mana price on a dark tag at the foot of the button, red while it cannot be paid.
        Image& tag = UI::AddPanel(buttonObject, "PriceTag", {0.5f, 1}, {0, -14}, {58, 30}, UI::Ink, "white");
        tag.raycastTarget = false;
        Text& price = UI::AddText(tag.GetObject(), "Price", {0.5f, 0.5f}, {0, 0}, {56, 28}, "", 22,
                                  Align::Center, UI::Paper);
        price.bold = true;
        price.wrap = false;
        action.PriceText = &price;
    }

    Text& hint = UI::AddText(buttonObject, "KeyHint", {0, 0}, {18, 16}, {30, 26}, spec.key, 20, Align::Center,
                             UI::Paper);
    hint.bold = true;
    hint.wrap = false;
    // The string shown as the hint is also the one bound, so the button cannot show one key and
    // answer to another.
    keys.Bind(spec.key, &buttonObject);
    return action;
}

void AddSoundManager(Scene& scene) {
    Object& host = scene.NewObject("SoundManager");
    SoundManager& sounds = host.Add<SoundManager>();
    AudioClipLibrary& clips = Runtime::Current().Clips();
    std::vector<std::string> known = clips.Names();
    // Fills one source and its clip list, both passed by reference so that the SoundManager's own
    // fields are written. Each call makes a separate AudioSource under the manager, so one kind of
    // sound has its own source.
    auto pair = [&](const char* sourceName, AudioSource*& source, std::vector<const AudioClip*>& list,
                    const char* prefix) {
        source = &scene.NewObject(sourceName, &host).Add<AudioSource>();
        // Clips are numbered from 1 with no gaps: sfx_attack_1, sfx_attack_2, …
        for (int n = 1;; ++n) {
            std::string name = std::string(prefix) + "_" + std::to_string(n);
            // The name is looked up before the clip is asked for, and the first missing number
            // ends the list. With _1, _2 and _4 present, two clips are loaded and _4 is left out;
            // with no _1 the list gets nothing.
            if (std::find(known.begin(), known.end(), name) == known.end())
                break;
            list.push_back(clips.Get(name));
        }
    };
    pair("BaseAttackAudioSource", sounds.BaseAttackAudioSource, sounds.BaseAttackSFX, "sfx_attack");
    pair("LastHitAudioSource", sounds.LastHitAudioSource, sounds.LastHitSFX, "sfx_lasthit");
    pair("HealAudioSource", sounds.HealAudioSource, sounds.HealSFX, "sfx_heal");
    pair("SkillAudioSource", sounds.SkillAudioSource, sounds.SkillSFX, "sfx_skill");
    pair("EndWindowAudioSource", sounds.EndWindowAudioSource, sounds.EndWindowSFX, "sfx_endwindow");
    pair("RollSuccessAudioSource", sounds.RollSuccessAudioSource, sounds.RollSuccessSFX, "sfx_rollsuccess");
    pair("RollAudioSource", sounds.RollAudioSource, sounds.RollSFX, "sfx_roll");
    pair("ClickAudioSource", sounds.ClickAudioSource, sounds.ClickSFX, "sfx_click");
    pair("HeavyDamageAudioSource", sounds.HeavyDamageAudioSource, sounds.HeavyDamageSFX, "sfx_heavy");
    pair("LevelUpAudioSource", sounds.LevelUpAudioSource, sounds.LevelUpSFX, "sfx_levelup");
}

// Two bars side by side: the pause button's glyph.
void AddPauseButton(Object& hud, BattlePause& pause, KeyBindings& keys, SoundManager& sounds) {
    Button& button =
        UI::AddButton(hud, "PauseButton", {0, 0}, {640, 60}, {UI::TapSize, UI::TapSize}, "",
                      {FlowObjects::ClickSound(sounds), Action::Bind(&pause, &BattlePause::Pause)},
                      Color::White(), "button_blue");
    AddStroke(button.GetObject(), "BarA", {12, 36}, 0, {-0.12f, 0});
    AddStroke(button.GetObject(), "BarB", {12, 36}, 0, {0.12f, 0});
    // Escape is bound to the button, so the key and a tap share the same listeners, click sound
    // included. The same key is bound again to the map buttons of the outcome windows at the end
    // of BuildBattleScene.
    keys.Bind("Escape", &button.GetObject());
}

// Over the battle, under the outcome windows: resume, the sound switches, and the way out.
void AddPauseWindow(Scene& scene, BattlePause& pause, SoundManager& sounds) {
    Object& canvas = UI::AddCanvas(scene, "PauseCanvas", 15);
    Object& window = UI::AddGroup(canvas, "PauseWindow", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    UI::AddBackdrop(window, "Dim", {0, 0, 0, 0.62f});
    Object& panel =
        UI::AddPanel(window, "PausePanel", {0.5f, 0.5f}, {0, 0}, {600, 560}, Color::White(), "panel")
            .GetObject();
    UI::AddLabel(panel, "Title", {0.5f, 0}, {0, 52}, {540, 50}, "7_battle_paused", 40, Align::Center,
                 UI::Gold)
        .bold = true;

    // The wiring goes both ways: a toggle reports a change to SettingsSystem through its listener,
    // and SettingsSystem holds a pointer to the toggle. A new switch needs both halves.
    SettingsSystem& settings = scene.NewObject("SettingsSystem").Add<SettingsSystem>();
    UI::AddImage(panel, "SoundsIcon", {0.5f, 0}, {-200, 140}, {70, 70}, "icon_sound");
    Toggle& soundsToggle =
        UI::AddToggle(panel, "SoundsToggle", {0.5f, 0}, {46, 140}, {362, UI::TapSize}, "1_settings_sounds");
    soundsToggle.AddListener(BoolAction::Bind(&settings, &SettingsSystem::SoundsToggleChanged));
    settings.SoundsToggle = &soundsToggle;
    UI::AddImage(panel, "MusicIcon", {0.5f, 0}, {-200, 236}, {70, 70}, "icon_music");
    Toggle& musicToggle =
        UI::AddToggle(panel, "MusicToggle", {0.5f, 0}, {46, 236}, {362, UI::TapSize}, "1_settings_music");
    musicToggle.AddListener(BoolAction::Bind(&settings, &SettingsSystem::MusicToggleChanged));
    settings.MusicToggle = &musicToggle;

    // Named as a window's close button, so that Escape resumes as it closes any window.
    UI::AddButton(panel, "PauseCloseButton", {0.5f, 0}, {0, 322}, {400, UI::TapSize}, "7_battle_resume",
                  {FlowObjects::ClickSound(sounds), Action::Bind(&pause, &BattlePause::Resume)},
                  Color::White(), "button_green", 32);
    UI::AddButton(panel, "PauseLeaveButton", {0.5f, 0}, {0, 416}, {400, UI::TapSize}, "7_battle_leave",
                  {FlowObjects::ClickSound(sounds), Action::Bind(&pause, &BattlePause::Leave)},
                  Color::White(), "button_blue", 30);
    Text& note = UI::AddLabel(panel, "LeaveNote", {0.5f, 0}, {0, 486}, {540, 34}, "7_battle_leave_note", 20,
                              Align::Center, UI::Paper);
    note.wrap = false;
    // The whole window is handed over and not just the panel, so that the dimming goes with it
    // when it is shown or hidden.
    pause.PauseWindow = &window;
}

// The first battle's notes over the buttons; they take no taps, so the buttons work under them.
void AddGuide(Scene& scene) {
    Object& canvas = UI::AddCanvas(scene, "GuideCanvas", 12);
    // Centres are in the 1280 by 720 space of the screen, the same as the buttons', so a button
    // that is moved needs its note moved here as well.
    struct Note {
        const char* name;
        const char* key;
        Vec2 centre;
        float width;
    } const list[] = {
        {"AttackNote", "7_guide_attack", {1078, 466}, 380},
        {"HealNote", "7_guide_heal", {200, 480}, 320},
        {"SkillsNote", "7_guide_skills", {640, 480}, 400},
        {"PauseNote", "7_guide_pause", {640, 150}, 380},
    };
    // The same notes twice: with the keys' names, and for a touch screen ("…_touch") without.
    auto addNotes = [&](const char* groupName, const std::string& keySuffix) -> Object& {
        // Centred on 640, 360 with the full 1280 by 720 size, so the group's top left corner is
        // the canvas's and the centres in the list can be used unchanged.
        Object& notes = UI::AddGroup(canvas, groupName, {0, 0}, {640, 360}, {1280, 720});
        for (const Note& note : list) {
            Image& panel = UI::AddPanel(notes, note.name, {0, 0}, note.centre, {note.width, 84},
                                        {0.114f, 0.106f, 0.165f, 0.88f}, "white");
            panel.raycastTarget = false;
            // The suffix picks the wording: "7_guide_attack" becomes "7_guide_attack_touch" in the
            // second set, so a new note needs a text under both keys.
            Text& text = UI::AddLabel(panel.GetObject(), "Text", {0.5f, 0.5f}, {0, 0}, {note.width - 20, 76},
                                      note.key + keySuffix, 20, Align::Center, UI::Paper);
            text.raycastTarget = false;
        }
        return notes;
    };
    // The component has an object of its own outside both groups, so switching either group off
    // does not switch off the guide itself.
    BattleGuide& guide = canvas.AddChild("BattleGuide").Add<BattleGuide>();
    guide.Notes = &addNotes("GuideNotes", "");
    guide.TouchNotes = &addNotes("GuideTouchNotes", "_touch");
}

void AddCountdown(Object& hud, BattlePause& pause) {
    Text& count =
        UI::AddText(hud, "CountdownText", {0, 0}, {640, 300}, {700, 160}, "", 120, Align::Center, UI::Gold);
    count.bold = true;
    count.wrap = false;
    count.raycastTarget = false;
    hud.AddChild("BattleCountdown").Add<BattleCountdown>().CountText = &count;
    (void)pause;
}

}  // namespace

void BuildGameScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    BattleSceneContent battleContent;
    // The lambdas hold a reference to the content and are called inside BuildBattleScene, while
    // that reference is still valid here.
    battleContent.addCharactersData = [&content](Object& host) { content.AddCharactersData(host); };
    battleContent.createSkillObjects = [&content](Scene& s, Object& parent) {
        return content.CreateSkillObjects(s, parent);
    };
    battleContent.rankBadges = content.RankBadges();
    battleContent.countdown = true;
    BuildBattleScene(scene, battleContent);
    // The fight has its own track; the pre-battle screen's ends with that screen.
    FlowObjects::AddMusic(scene, "music_battle");
}

// Takes its characters and skills through the content argument, so another caller can build the
// same battle from other data. Both callables are called without a check and must be set:
// addCharactersData runs once, createSkillObjects twice.
void BuildBattleScene(Scene& scene, const BattleSceneContent& content) {
    Object& box = scene.NewObject("DataBox");
    DataBox& battle = box.Add<DataBox>();
    battle.PlayerCharacterKeyCode = saved::kStartingCharacter;
    battle.EnemyCharacterKeyCode = kDirectEnemy;
    battle.BGSprite = UI::Art("bg_arena_01");

    Object& levelBox = scene.NewObject("LevelToPreSceneDataBox");
    LevelToPreSceneDataBox& level = levelBox.Add<LevelToPreSceneDataBox>();
    level.EnemyCharacterKeyCode = kDirectLevelCharacters;
    level.BGSprites = {UI::Art("bg_arena_01"), UI::Art("bg_arena_02")};
    level.EnemyMultiCoefLevel = 0;
    level.WasLevelOpened = false;

    Object& camera = scene.NewObject("MainCamera");
    Camera& view = camera.Add<Camera>();
    CameraShake& shake = camera.Add<CameraShake>();
    shake.shakeAmount = kShakeAmount;

    // A little larger than the screen, so that shaking it shows no edge.
    const float bgMargin =
        -std::ceil(kShakeAmount * Canvas::ReferenceHeight / (2 * view.orthographicSize)) - 2;
    Object& background = UI::AddCanvas(scene, "Background", -10);
    // The negative margin pushes the image past the screen's edges by the largest shake, rounded
    // up, plus 2. For a height of 720 and an orthographic size of 5 that is 0.15 * 72 = 10.8,
    // rounded up to 11, so 13 units beyond each edge.
    Image& bgImage = UI::AddBackdrop(background, "BGImage", Color::White(), "", bgMargin);
    bgImage.raycastTarget = false;
    shake.alsoShaken.push_back(&bgImage.GetObject());
    // The background is drawn on a canvas, so it is shaken in canvas units while the camera moves
    // in world units. An orthographic size is half the visible height, hence the 2: a height of
    // 720 and a size of 5 give 72 canvas units per world unit.
    shake.pixelsPerUnit = Canvas::ReferenceHeight / (2 * view.orthographicSize);

    // Over the fighters, under the buttons and bars.
    Object& numbersLayer = UI::AddCanvas(scene, "DamageNumbersCanvas", 5);
    numbersLayer.Add<DamageNumbers>().Layer = &numbersLayer;

    Object& hud = UI::AddCanvas(scene, "BattleHUD", 10);
    // The two sides mirror each other about the middle of a 1280-wide screen: 76 and 1204, 350 and
    // 930, 330 and 950 each add up to 1280. Move one side and the other has to follow.
    AddAvatar(hud, "PlayerAvatar", {76, 68});
    AddAvatar(hud, "EnemyAvatar", {1204, 68});
    AddBar<HealthBar>(hud, "PlayerHB", {350, 44}, {400, 40}, UI::Red, false, 22);
    // Tall enough for its numbers to read on a phone, where the canvas shrinks to about half.
    AddBar<ManaBar>(hud, "PlayerManaBar", {330, 90}, {360, 32}, UI::Blue, false, 18);
    AddBar<HealthBar>(hud, "EnemyHB", {930, 44}, {400, 40}, UI::Red, true, 22);
    AddBar<ManaBar>(hud, "EnemyManaBar", {950, 90}, {360, 32}, UI::Blue, true, 18);

    // One KeyBindings serves the action buttons, the pause button and the outcome windows, so it
    // is created before the first of them.
    Object& keysObject = hud.AddChild("ActionKeys");
    KeyBindings& keys = keysObject.Add<KeyBindings>();
    AttackButton& attack =
        AddActionButton(hud, {"AttackButton", "attack", "button_red", {1150, 618}, 150, "1"}, keys);
    attack.OnStartAttack = true;
    attack.ButtonReloadTime = kAttackReload;
    AttackButton& heal =
        AddActionButton(hud, {"HealButton", "heal", "button_green", {128, 628}, 124, "2"}, keys);
    heal.OnStartAttack = true;
    heal.ButtonReloadTime = kHealReload;
    std::vector<Object*> skillButtons;
    // Keys 1 and 2 belong to attack and heal, so the skills start at 3: the first is SkillButton1
    // on key 3 at x 500, the second is on key 4 at 640, the third on key 5 at 780. The buttons are
    // collected in this order for SkillsFiller.
    for (int i = 0; i < kSkillsPerCharacter; ++i) {
        std::string name = "SkillButton" + std::to_string(i + 1);
        std::string key = std::to_string(i + 3);
        AttackButton& skill = AddActionButton(
            hud, {name.c_str(), "skill", nullptr, {500 + 140.0f * i, 636}, 116, key.c_str()}, keys);
        skill.OnStartAttack = false;
        skillButtons.push_back(&skill.GetObject());
    }

    // Why a press did nothing, over the buttons.
    Image& hintPanel = UI::AddPanel(hud, "BattleHintPanel", {0, 0}, {640, 522}, {520, 52},
                                    {0.114f, 0.106f, 0.165f, 0.85f}, "white");
    hintPanel.raycastTarget = false;
    Text& hintLine = UI::AddText(hintPanel.GetObject(), "BattleHintText", {0.5f, 0.5f}, {0, 0}, {500, 44}, "",
                                 28, Align::Center, UI::Paper);
    hintLine.bold = true;
    hintLine.wrap = false;
    // Hidden until there is something to say. BattleHint sits on another object, so it stays
    // active while the panel is off and can bring it back.
    hintPanel.GetObject().SetActive(false);
    BattleHint& hint = hud.AddChild("BattleHint").Add<BattleHint>();
    hint.HintText = &hintLine;
    hint.Shown = &hintPanel.GetObject();

    // Each side gets its own manager and its own set of skill objects, so the two fighters do not
    // share them. The tag tells the managers apart, and only the player's filler is given buttons.
    Object& playerSkills = scene.NewObject("PlayerSM");
    playerSkills.tag = "PlayerSM";
    playerSkills.Add<SkillsManager>().AllSkillsObjects = content.createSkillObjects(scene, playerSkills);
    playerSkills.Add<SkillsFiller>().SkillAttackButtons = skillButtons;

    Object& enemySkills = scene.NewObject("EnemySM");
    enemySkills.tag = "EnemySM";
    enemySkills.Add<SkillsManager>().AllSkillsObjects = content.createSkillObjects(scene, enemySkills);
    enemySkills.Add<EnemySkillsFiller>();

    AddSoundManager(scene);
    // Dereferenced without a check, which relies on AddSoundManager having just put the component
    // into the scene.
    SoundManager& sounds = *scene.Find<SoundManager>();
    BattlePause& pause = hud.AddChild("BattlePause").Add<BattlePause>();
    AddPauseButton(hud, pause, keys, sounds);
    AddPauseWindow(scene, pause, sounds);
    // One flag governs both the countdown and the guide; a battle built without it has neither.
    if (content.countdown) {
        AddCountdown(hud, pause);
        AddGuide(scene);
    }

    Object& system = scene.NewObject("BattleSystem");
    content.addCharactersData(system);
    system.Add<XPLevelLoader>().LevelsRankSprites = content.rankBadges;
    system.Add<CharacterSpawner>();
    // The fight steps at a fixed rate whatever the display's, so that its record replays alike.
    system.Add<BattleRecorder>();
    scene.SetFixedStep(kBattleStep);
    // Last, so that everything the fighters look for at start-up is already in the scene.
    system.Add<DataBoxCollect>().BGImage = &bgImage;

    // The outcome windows cover the whole battle, buttons included.
    Object& outcome = UI::AddCanvas(scene, "OutcomeCanvas", 20);
    AddOutcomeWindows(scene, outcome);
    // Escape there leaves to the map, as it goes back from any screen.
    for (const char* leave : {"WinWindowMapButton", "LoseWindowMapButton"}) {
        // The buttons are found by name among what AddOutcomeWindows has just built, so this must
        // follow that call. A name that is not found is skipped without an error: renaming a
        // button there would quietly lose its Escape key.
        if (Object* button = outcome.FindChild(leave))
            keys.Bind("Escape", button);
    }
}

}  // namespace dh
