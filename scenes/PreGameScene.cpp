/*
 * Builds the pre-battle screen once, as a tree of scene objects, and leaves its motion to
 * animation clips that wait for no trigger. The data objects come first, then the background and
 * canvas, and the finished widgets are handed to the loader and background components as raw
 * pointers into the scene. Each strip is a clipped window around one group, and sliding that group
 * sideways brings a child to the middle. The roll and the settling pop are matched by time alone,
 * through kRollSeconds, and the offsets the strips run between follow from the counts and pitches
 * below.
 */
#include "scenes/PreGameScene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/collection/PreSceneBGs.h"
#include "game/collection/PreSceneCharacterLoader.h"
#include "game/collection/RandomBG.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

namespace dh {

namespace {
using UI = UiFactory;

// Both strips settle as the roll-success sound plays.
constexpr float kRollSeconds = PreSceneCharacterLoader::RollSuccessDelay;
// This count sets where the opponent roll starts, not where it ends: the strip stops on slot 1
// whatever the number, and more icons only lengthen the run.
constexpr int kEnemyIcons = 14;
constexpr float kEnemyIcon = 196;
// Measured centre to centre, so 196-wide icons stand 24 apart.
constexpr float kEnemyPitch = 220;
// Here the count decides the resting place: the strip stops on child kBackgrounds - 2, which is
// child 8 of 0 to 9. Whatever puts the drawn background into the strip has to agree with that
// index.
constexpr int kBackgrounds = 10;
constexpr Vec2 kThumb{224, 126};
constexpr float kThumbPitch = 244;

// Slows down like a wheel coming to rest.
float EaseOut(float t) {
    // `u` is the share of time still left, and its cube the share of the way still to go. At t =
    // 0.5 that is 0.125, so 0.875 of the roll is already done; at t = 1 it is 0, which lands the
    // strip exactly on `to`.
    float u = 1 - t;
    return 1 - u * u * u;
}

// A strip's one state: it rolls from `from` to `to` (its own offsets) and stays there.
std::shared_ptr<const AnimatorController> RollController(const std::string& name, float from, float to) {
    AnimationClip clip;
    clip.name = name;
    Track<Vec3> track;
    constexpr int kKeys = 24;
    // The bound is inclusive, giving 25 keys for 24 intervals; without the last one the strip
    // would stop short of `to`. The keys are evenly spaced in time, so the slowing down lies
    // entirely in their offsets.
    for (int k = 0; k <= kKeys; ++k) {
        float t = float(k) / kKeys;
        track.keys.push_back({t * kRollSeconds, {from + (to - from) * EaseOut(t), 0, 0}});
    }
    clip.position.push_back(std::move(track));
    // Has to happen before the clip is moved into the controller, which holds it as const.
    clip.Normalise();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    // Looping would throw the strip back to `from` after it had settled.
    controller->AddState("Roll", std::make_shared<const AnimationClip>(std::move(clip)), {.loop = false});
    return controller;
}

// A pop of the frames when the strips come to rest.
std::shared_ptr<const AnimatorController> SettleController() {
    // The wait is part of the clip: the scale holds at 1 until kRollSeconds, peaks at 1.12 after
    // another 0.15 seconds and is back at 1 by 0.45. An object with this controller therefore pops
    // in time with the strips without being told that they stopped.
    auto settle =
        ClipBuilder("pregame_settle", kRollSeconds + 0.45f)
            .UniformScale(
                {{0, 1}, {kRollSeconds, 1}, {kRollSeconds + 0.15f, 1.12f}, {kRollSeconds + 0.45f, 1}})
            .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "pregame_settle";
    controller->AddState("Settle", settle, {.loop = false});
    return controller;
}

// Gives each kind of roll sound an AudioSource on its own child of `host` and fills the matching
// clip list. The lambda takes the SoundManager's fields by reference, so it writes straight into
// them.
void AddRollSounds(SoundManager& sounds, Object& host) {
    AudioClipLibrary& clips = Runtime::Current().Clips();
    std::vector<std::string> known = clips.Names();
    auto add = [&](const char* sourceName, AudioSource*& source, std::vector<const AudioClip*>& list,
                   const char* prefix) {
        // The source is made even when no clip matches the prefix; the list then stays empty.
        source = &host.AddChild(sourceName).Add<AudioSource>();
        // Clips are numbered from 1 with no gaps: sfx_roll_1, sfx_roll_2, …
        for (int n = 1;; ++n) {
            std::string name = std::string(prefix) + "_" + std::to_string(n);
            // The first number not found ends the search, so a clip numbered after a gap would
            // never be picked up. Checking the names first also means that the library is asked
            // just for clips it lists.
            if (std::find(known.begin(), known.end(), name) == known.end())
                break;
            list.push_back(clips.Get(name));
        }
    };
    add("RollAudioSource", sounds.RollAudioSource, sounds.RollSFX, "sfx_roll");
    add("RollSuccessAudioSource", sounds.RollSuccessAudioSource, sounds.RollSuccessSFX, "sfx_rollsuccess");
}

// A clipped window onto a strip of pictures; nothing scrolls it but its animation. The glow
// behind its middle marks where the strip comes to rest.
Object& AddStripWindow(Object& parent, const std::string& name, Vec2 centre, Vec2 size, Vec2 slot,
                       Object*& strip, const std::string& stripName) {
    Object& view = UI::AddPanel(parent, name, {0, 0}, centre, size, UI::PanelDeep).GetObject();
    UI::AddPanel(view, "SlotGlow", {0.5f, 0.5f}, {0, 0}, slot, UI::Gold)
        .GetObject()
        .Add<Animator>(SettleController());
    ScrollRect& scroll = view.Add<ScrollRect>();
    scroll.vertical = false;
    scroll.horizontal = false;
    // The group has no size and sits at the window's centre, so a child at x = 440 is in the
    // middle when the strip's own offset is -440. The caller gets it back through `strip` to fill
    // and animate it.
    strip = &UI::AddGroup(view, stripName, {0.5f, 0.5f}, {0, 0}, {0, 0});
    scroll.content = strip->Get<RectTransform>();
    return view;
}
}  // namespace

void BuildPreGameScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    const LevelsContent& levels = LevelsContent::Get();

    ScreenFrame frame = ScreenFrame::Open(scene, "music_battle");
    SoundManager& sounds = frame.sounds;
    AddRollSounds(sounds, sounds.GetObject());

    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);

    // Gathers the pictures of all levels in level order; a picture used by two levels appears
    // twice.
    std::vector<const Picture*> allBackgrounds;
    for (const LevelDefinition& level : levels.Levels()) {
        for (const Picture* background : levels.Backgrounds(level))
            allBackgrounds.push_back(background);
    }
    // The boxes for a screen opened without the map before it: the first level, the starting
    // character against its first opponent.
    DataBox& battle = scene.NewObject("DataBox").Add<DataBox>();
    LevelToPreSceneDataBox& box = scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>();
    // Calling front() on an empty list is undefined, so the levels, the level's characters and its
    // backgrounds are each checked before their first entry is taken. The level box receives the
    // whole lists, the battle box one opponent and one picture.
    if (!levels.Levels().empty()) {
        const LevelDefinition& first = levels.Levels().front();
        box.EnemyCharacterKeyCode = first.characters;
        box.BGSprites = levels.Backgrounds(first);
        box.EnemyMultiCoefLevel = first.strength;
        if (!first.characters.empty())
            battle.EnemyCharacterKeyCode = saved::EnemyKeyOf(first.characters.front());
        if (!box.BGSprites.empty())
            battle.BGSprite = box.BGSprites.front();
    }
    battle.PlayerCharacterKeyCode = saved::kStartingCharacter;

    Object& background = frame.AddBackground(UI::PanelDark);
    Image& arena = UI::AddBackdrop(background, "RandomArena", {0.42f, 0.40f, 0.55f, 1});
    RandomBG& random = arena.GetObject().Add<RandomBG>();
    // Receives the backgrounds of all levels, not just those in the level box.
    random.BGSprites = allBackgrounds;
    random.BGImage = &arena;
    // Added after the arena so that it draws over it, darkening the picture with a 35% opaque
    // layer.
    UI::AddBackdrop(background, "Shade", {0.114f, 0.106f, 0.165f, 0.35f});

    // No way back: the draw leads into the battle by itself.
    Object& canvas = frame.AddCanvas("PreGameCanvas", {"2_pregame_title", 680, 40, ScreenTitle::Style::Panel},
                                     ScreenFrame::Back::None);

    Object& screen = scene.NewObject("PreSceneCharacterLoader");
    PreSceneCharacterLoader& loader = screen.Add<PreSceneCharacterLoader>();

    Image& playerFrame =
        UI::AddPanel(canvas, "PlayerFrame", {0, 0}, {290, 330}, {250, 250}, Color::White(), "panel_light");
    playerFrame.GetObject().Add<Animator>(SettleController());
    loader.MainPlayerIcon =
        &UI::AddImage(playerFrame.GetObject(), "MainPlayerIcon", {0.5f, 0.5f}, {0, 0}, {220, 220}, "");
    UI::AddLabel(canvas, "YouCaption", {0, 0}, {290, 482}, {300, 44}, "2_pregame_you", 32, Align::Center,
                 UI::Paper)
        .bold = true;

    Text& versus = UI::AddLabel(canvas, "VersusText", {0, 0}, {560, 330}, {140, 100}, "2_pregame_vs", 72,
                                Align::Center, UI::Red);
    versus.bold = true;
    versus.GetObject().Add<Animator>(SettleController());

    // The opponent strip: child 0, the choice, stands second from the left so that the strip
    // comes to rest with a neighbour on each side; the roll runs from the far end towards it.
    Object* enemyStrip = nullptr;
    AddStripWindow(canvas, "EnemyStripWindow", {950, 330}, {620, 236}, {214, 214}, enemyStrip,
                   "EnemyAllIconParent");
    for (int i = 0; i < kEnemyIcons; ++i) {
        // Swaps the places of the first two icons but not their child order: child 0 stands at x =
        // 220, child 1 at 0 and child 2 at 440. With the strip at rest on -220 they appear at 0,
        // -220 and 220.
        int slot = i == 0 ? 1 : i == 1 ? 0 : i;
        UI::AddImage(*enemyStrip, "EnemyIcon" + std::to_string(i), {0.5f, 0.5f}, {slot * kEnemyPitch, 0},
                     {kEnemyIcon, kEnemyIcon}, "");
    }
    // Runs from -2640, with slot 12 in the middle and slot 13 still to its right, to -220, where
    // slot 1 holds child 0.
    enemyStrip->Add<Animator>(
        RollController("pregame_enemy_roll", -(kEnemyIcons - 2) * kEnemyPitch, -1 * kEnemyPitch));
    loader.EnemyAllIconParent = enemyStrip;
    UI::AddLabel(canvas, "EnemyCaption", {0, 0}, {950, 482}, {300, 44}, "2_pregame_opponent", 32,
                 Align::Center, UI::Paper)
        .bold = true;

    // The background strip rolls the other way and rests on its second-to-last child.
    UI::AddLabel(canvas, "ArenaCaption", {0, 0}, {640, 532}, {400, 36}, "2_pregame_arena", 26, Align::Center,
                 UI::Paper)
        .bold = true;
    Object* bgStrip = nullptr;
    // Three pitches plus 40 make the window 772 wide, enough for the resting thumb and both
    // neighbours with 30 to spare at each end.
    AddStripWindow(canvas, "BGStripWindow", {640, 628}, {kThumbPitch * 3 + 40, kThumb.y + 18},
                   {kThumb.x + 12, kThumb.y + 12}, bgStrip, "AllBGParent");
    for (int i = 0; i < kBackgrounds; ++i) {
        Image& thumb =
            UI::AddImage(*bgStrip, "BG" + std::to_string(i), {0.5f, 0.5f}, {i * kThumbPitch, 0}, kThumb, "");
        // Pictures of another shape are stretched to the thumb's 224 by 126 instead of leaving
        // bars in the strip.
        thumb.preserveAspect = false;
    }
    // Runs from -244, with child 1 in the middle, to -1952, where child 8 rests between children 7
    // and 9.
    bgStrip->Add<Animator>(
        RollController("pregame_background_roll", -1 * kThumbPitch, -(kBackgrounds - 2) * kThumbPitch));
    Object& backgrounds = scene.NewObject("PreSceneBGs");
    backgrounds.Add<PreSceneBGs>().AllBGParent = bgStrip;
}

}  // namespace dh
