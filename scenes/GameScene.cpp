#include "scenes/GameScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/common/CameraShake.h"
#include "game/battle/CharacterSpawner.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/battle/DataBoxCollect.h"
#include "game/battle/EnemySkillsFiller.h"
#include "game/battle/HealthBar.h"
#include "game/battle/ManaBar.h"
#include "game/battle/SkillsFiller.h"
#include "game/battle/SkillsManager.h"
#include "game/common/SoundManager.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/XPLevelLoader.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/world/Camera.h"
#include "scenes/OutcomeWindows.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {

// What the scene shows when it is opened without the map and the pre-battle screen before it.
constexpr const char* kDirectPlayer = "char42_player";
constexpr const char* kDirectEnemy = "char01_enemy";
const std::vector<std::string> kDirectLevelCharacters = {"char01_player", "char02_player", "char03_player"};
constexpr float kAttackReload = 0.8f;
constexpr float kHealReload = 8.0f;
constexpr float kShakeAmount = 0.15f;

const Picture* Art(const std::string& name) {
    PictureLibrary& pictures = Runtime::Current().Pictures();
    return pictures.Has(name) ? pictures.Get(name) : nullptr;
}

Color Hex(const char* text) {
    Color c;
    Color::FromHex(text, c);
    return c;
}

RectTransform& Rect(Object& o, Vec2 anchor, Vec2 position, Vec2 size) {
    RectTransform& rect = o.Add<RectTransform>();
    rect.SetRect(anchor, position, size);
    return rect;
}

RectTransform& Fill(Object& o, float margin = 0) {
    RectTransform& rect = o.Add<RectTransform>();
    rect.Stretch(margin, margin, margin, margin);
    return rect;
}

Image& AddImage(Object& o, const char* sprite, Color color = Color::White()) {
    Image& image = o.Add<Image>();
    image.sprite = sprite ? Art(sprite) : nullptr;
    image.color = color;
    return image;
}

Text& Label(Object& o, std::string text, float size, Align alignment) {
    Text& label = o.Add<Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = alignment;
    label.bold = true;
    label.wrap = false;
    label.color = Hex("#fbf7ef");
    return label;
}

// A bar frame with the filled bar (the tagged object, carrying the bar component) and its text.
template <class Bar>
void AddBar(Scene& scene, Object& hud, const char* tag, Vec2 centre, Vec2 size, const char* colour,
            bool fromRight, float fontSize) {
    Object& frame = scene.NewObject(std::string(tag) + "Frame", &hud);
    Rect(frame, {0, 0}, centre, size);
    AddImage(frame, "bar_frame").raycastTarget = false;
    Object& bar = scene.NewObject(tag, &frame);
    bar.tag = tag;
    Fill(bar, 5);
    Image& fill = AddImage(bar, "bar_fill", Hex(colour));
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = fromRight ? 1 : 0;
    fill.raycastTarget = false;
    Object& value = scene.NewObject("Value", &bar);
    Fill(value);
    Text& text = Label(value, "0 / 0", fontSize, Align::Center);
    Bar& component = bar.Add<Bar>();
    component.BarSprite = &fill;
    component.BarValueText = &text;
}

void AddAvatar(Scene& scene, Object& hud, const char* tag, Vec2 centre) {
    Object& frame = scene.NewObject(std::string(tag) + "Frame", &hud);
    Rect(frame, {0, 0}, centre, {112, 112});
    AddImage(frame, "panel_dark").raycastTarget = false;
    Object& avatar = scene.NewObject(tag, &frame);
    avatar.tag = tag;
    Fill(avatar, 6);
    Image& image = AddImage(avatar, nullptr);
    image.preserveAspect = true;
    image.raycastTarget = false;
}

// A white bar of a glyph drawn from plain rectangles (a sword, a plus), so that the attack and
// heal buttons need no words and no art of their own; `offset` moves it from the centre, in
// parts of the button.
void AddStroke(Scene& scene, Object& parent, const char* name, Vec2 size, float degrees,
               Vec2 offset = {0, 0}) {
    Object& stroke = scene.NewObject(name, &parent);
    Rect(stroke, {0.5f + offset.x, 0.5f + offset.y}, {0, 0}, size);
    stroke.localRotation = degrees;
    AddImage(stroke, "white", Hex("#fbf7ef")).raycastTarget = false;
}

struct ButtonSpec {
    const char* name;
    const char* job;
    const char* sprite;
    Vec2 centre;
    float size;
    const char* key;
};

AttackButton& AddActionButton(Scene& scene, Object& hud, const ButtonSpec& spec, KeyBindings& keys) {
    Object& buttonObject = scene.NewObject(spec.name, &hud);
    Rect(buttonObject, {0, 0}, spec.centre, {spec.size, spec.size});
    Image& face = AddImage(buttonObject, spec.sprite);
    Button& button = buttonObject.Add<Button>();
    button.targetGraphic = &face;
    AttackButton& action = buttonObject.Add<AttackButton>();
    action.SkillJob = spec.job;

    std::string job = spec.job;
    if (job == "attack") {
        // A sword pointing up and to the right: blade, cross-guard and grip.
        AddStroke(scene, buttonObject, "Blade", {spec.size * 0.62f, spec.size * 0.11f}, 45, {0.06f, -0.06f});
        AddStroke(scene, buttonObject, "Guard", {spec.size * 0.36f, spec.size * 0.09f}, -45, {-0.17f, 0.17f});
        AddStroke(scene, buttonObject, "Grip", {spec.size * 0.2f, spec.size * 0.09f}, 45, {-0.25f, 0.25f});
    } else if (job == "heal") {
        AddStroke(scene, buttonObject, "CrossA", {spec.size * 0.56f, spec.size * 0.16f}, 0);
        AddStroke(scene, buttonObject, "CrossB", {spec.size * 0.16f, spec.size * 0.56f}, 0);
    }

    Object& reload = scene.NewObject("ReloadOverlay", &buttonObject);
    Fill(reload, 4);
    Image& sweep = AddImage(reload, "white", {0.11f, 0.11f, 0.16f, 0.7f});
    sweep.type = Image::Type::Filled;
    sweep.fillMethod = Image::FillMethod::Radial360;
    sweep.fillOrigin = 0;
    sweep.raycastTarget = false;
    action.ReloadImage = &sweep;

    if (job != "attack") {
        Object& noMana = scene.NewObject("NoManaOverlay", &buttonObject);
        Fill(noMana, 4);
        AddImage(noMana, "white", {0.14f, 0.33f, 0.66f, 0.65f}).raycastTarget = false;
        action.NoManaSkillImage = &noMana;
    }

    Object& key = scene.NewObject("KeyHint", &buttonObject);
    Rect(key, {0, 0}, {18, 16}, {30, 26});
    Label(key, spec.key, 20, Align::Center);
    keys.Bind(spec.key, &buttonObject);
    return action;
}

void AddSoundManager(Scene& scene) {
    Object& host = scene.NewObject("SoundManager");
    SoundManager& sounds = host.Add<SoundManager>();
    AudioClipLibrary& clips = Runtime::Current().Clips();
    std::vector<std::string> known = clips.Names();
    auto pair = [&](const char* sourceName, AudioSource*& source, std::vector<const AudioClip*>& list,
                    const char* prefix) {
        source = &scene.NewObject(sourceName, &host).Add<AudioSource>();
        // Clips are numbered from 1 with no gaps: sfx_attack_1, sfx_attack_2, …
        for (int n = 1;; ++n) {
            std::string name = std::string(prefix) + "_" + std::to_string(n);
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
}

}  // namespace

void BuildGameScene(Scene& scene) {
    const GameContent& content = GameContent::Get();

    Object& box = scene.NewObject("DataBox");
    DataBox& battle = box.Add<DataBox>();
    battle.PlayerCharacterKeyCode = kDirectPlayer;
    battle.EnemyCharacterKeyCode = kDirectEnemy;
    battle.BGSprite = Art("bg_arena_01");

    Object& levelBox = scene.NewObject("LevelToPreSceneDataBox");
    LevelToPreSceneDataBox& level = levelBox.Add<LevelToPreSceneDataBox>();
    level.EnemyCharacterKeyCode = kDirectLevelCharacters;
    level.BGSprites = {Art("bg_arena_01"), Art("bg_arena_02")};
    level.EnemyMultiCoefLevel = 0;
    level.WasLevelOpened = false;

    Object& camera = scene.NewObject("MainCamera");
    camera.Add<Camera>();
    camera.Add<CameraShake>().shakeAmount = kShakeAmount;

    Object& background = scene.NewObject("Background");
    background.Add<Canvas>().sortingOrder = -10;
    Object& backgroundImage = scene.NewObject("BGImage", &background);
    Fill(backgroundImage);
    Image& bgImage = AddImage(backgroundImage, nullptr, Color::White());
    bgImage.raycastTarget = false;

    Object& hud = scene.NewObject("BattleHUD");
    hud.Add<Canvas>().sortingOrder = 10;
    AddAvatar(scene, hud, "PlayerAvatar", {76, 68});
    AddAvatar(scene, hud, "EnemyAvatar", {1204, 68});
    AddBar<HealthBar>(scene, hud, "PlayerHB", {350, 44}, {400, 40}, "#e8443a", false, 22);
    AddBar<ManaBar>(scene, hud, "PlayerManaBar", {330, 88}, {360, 28}, "#3a86e8", false, 17);
    AddBar<HealthBar>(scene, hud, "EnemyHB", {930, 44}, {400, 40}, "#e8443a", true, 22);
    AddBar<ManaBar>(scene, hud, "EnemyManaBar", {950, 88}, {360, 28}, "#3a86e8", true, 17);

    Object& keysObject = scene.NewObject("ActionKeys", &hud);
    KeyBindings& keys = keysObject.Add<KeyBindings>();
    AttackButton& attack =
        AddActionButton(scene, hud, {"AttackButton", "attack", "button_red", {1150, 618}, 150, "1"}, keys);
    attack.OnStartAttack = true;
    attack.ButtonReloadTime = kAttackReload;
    AttackButton& heal =
        AddActionButton(scene, hud, {"HealButton", "heal", "button_green", {128, 628}, 124, "2"}, keys);
    heal.OnStartAttack = true;
    heal.ButtonReloadTime = kHealReload;
    std::vector<Object*> skillButtons;
    for (int i = 0; i < 3; ++i) {
        std::string name = "SkillButton" + std::to_string(i + 1);
        std::string key = std::to_string(i + 3);
        AttackButton& skill = AddActionButton(
            scene, hud, {name.c_str(), "skill", nullptr, {500 + 140.0f * i, 636}, 116, key.c_str()}, keys);
        skill.OnStartAttack = false;
        skillButtons.push_back(&skill.GetObject());
    }

    Object& playerSkills = scene.NewObject("PlayerSM");
    playerSkills.tag = "PlayerSM";
    playerSkills.Add<SkillsManager>().AllSkillsObjects = content.CreateSkillObjects(scene, playerSkills);
    playerSkills.Add<SkillsFiller>().SkillAttackButtons = skillButtons;

    Object& enemySkills = scene.NewObject("EnemySM");
    enemySkills.tag = "EnemySM";
    enemySkills.Add<SkillsManager>().AllSkillsObjects = content.CreateSkillObjects(scene, enemySkills);
    enemySkills.Add<EnemySkillsFiller>();

    AddSoundManager(scene);

    Object& system = scene.NewObject("BattleSystem");
    content.AddCharactersData(system);
    system.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();
    system.Add<CharacterSpawner>();
    // Last, so that everything the fighters look for at start-up is already in the scene.
    system.Add<DataBoxCollect>().BGImage = &bgImage;

    // The outcome windows cover the whole battle, buttons included.
    Object& outcome = scene.NewObject("OutcomeCanvas");
    outcome.Add<Canvas>().sortingOrder = 20;
    AddOutcomeWindows(scene, outcome);
}

}  // namespace dh
