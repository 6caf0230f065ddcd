/*
 * Drives the rewards scenes on stores and devices kept in memory, so a test can play through a
 * battle's outcome and inspect it. The constructor connects the runtime to its back ends, loads
 * the clips and registers the scenes, all before a scene is opened. A test then opens a scene,
 * acts on it by object name and steps frames. What happened is read back from the live objects,
 * from the recorded audio history and from the captured log. The helpers look at whichever scene
 * is active at the time of the call, so a reference taken before another scene is opened must not
 * be kept.
 */
#include "game/support/RewardsTestWorld.h"

#include <gtest/gtest.h>

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "game/progression/EndWindows.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/CasesScene.h"
#include "scenes/GameScene.h"
#include "scenes/OutcomeWindows.h"
#include "scenes/SecretsScene.h"
#include "scenes/content/GameContent.h"

namespace dh::test {

namespace {
constexpr double kStep = 1.0 / 60.0;

AudioClip Silence(const std::string& name) {
    AudioClip clip;
    clip.name = name;
    clip.samples.assign(441, 0.0f);
    return clip;
}

// The battle scene as the game builds it; the outcome windows are added here only while the
// scene does not author them itself.
void BuildBattleWithWindows(Scene& scene) {
    BuildGameScene(scene);
    if (!scene.Find<EndWindows>(true))
        AddOutcomeWindows(scene, *scene.FindObject("BattleHUD"));
}
}  // namespace

RewardsTestWorld::RewardsTestWorld() {
    // The runtime gets pointers to members declared before it, so they are constructed earlier and
    // destroyed later than the runtime that uses them.
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    rt.SetHttp(&http);
    // A fixed seed makes the random draws repeat from run to run.
    rt.Rng().Seed(7);
    for (const char* prefix : {"sfx_attack", "sfx_lasthit", "sfx_heal", "sfx_skill", "sfx_endwindow",
                               "sfx_roll", "sfx_rollsuccess", "sfx_click", "sfx_heavy", "sfx_levelup"}) {
        // Each prefix gets a single variant, "sfx_roll" becoming "sfx_roll_1", so the name of the
        // clip that plays is known in advance.
        clips.Add(Silence(std::string(prefix) + "_1"));
    }
    clips.Add(Silence("music_menu"));
    rt.SetClips(&clips);
    prefs.WriteInt("_soundsIsOn", 1);
    // The sink copies each line, since a string view need not outlive the call. It holds this
    // object's address, which is one reason the class cannot be copied.
    sink_ = Log::AddSink([this](std::string_view line) { log.emplace_back(line); });

    SceneManager& scenes = rt.Scenes();
    scenes.Register("MainMenu", [](Scene&) {});
    scenes.Register("LevelMap", [](Scene&) {});
    scenes.Register("GameScene", BuildBattleWithWindows);
    scenes.Register("CasesScene", BuildCasesScene);
    scenes.Register("SecretsScene", BuildSecretsScene);
    // The level box settings are read when the scene is built, not here, so a test sets level and
    // withLevelBox before it opens "Outcome".
    scenes.Register("Outcome", [this](Scene& scene) { BuildOutcomeScene(scene); });
}

RewardsTestWorld::~RewardsTestWorld() {
    // Scenes close while the sink is still in place, so what they log on closing is captured. The
    // sink must go before the members do, because it writes into the log.
    rt.Scenes().CloseAll();
    Log::RemoveSink(sink_);
}

void RewardsTestWorld::BuildOutcomeScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    Object& system = scene.NewObject("System");
    content.AddCharactersData(system);
    system.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();
    if (withLevelBox) {
        LevelToPreSceneDataBox& box = scene.NewObject("LevelBox").Add<LevelToPreSceneDataBox>();
        box.EnemyCharacterKeyCode = level.keyCodes;
        box.WasLevelOpened = level.wasLevelOpened;
    }
    Object& sounds = scene.NewObject("Sounds");
    SoundManager& sm = sounds.Add<SoundManager>();
    // The two sounds have a source each on the same object, so each field of the manager points at
    // its own one.
    sm.EndWindowAudioSource = &sounds.Add<AudioSource>();
    sm.EndWindowSFX = {clips.Get("sfx_endwindow_1")};
    sm.LevelUpAudioSource = &sounds.Add<AudioSource>();
    sm.LevelUpSFX = {clips.Get("sfx_levelup_1")};
    Object& canvas = scene.NewObject("Canvas");
    canvas.Add<Canvas>();
    AddOutcomeWindows(scene, canvas);
}

Scene& RewardsTestWorld::Open(const std::string& name) {
    rt.Scenes().OpenNow(name);
    return Active();
}

// The cast is there because the runtime's accessors are not const. The runtime itself is never a
// const object in a world that can be changed. A scene must be open, as the pointer is
// dereferenced unchecked.
Scene& RewardsTestWorld::Active() const {
    return *const_cast<Runtime&>(rt).Scenes().ActiveScene();
}

std::string RewardsTestWorld::ActiveName() const {
    return const_cast<Runtime&>(rt).Scenes().ActiveSceneName();
}

Object& RewardsTestWorld::Find(const std::string& name) const {
    Object* o = Active().FindObject(name);
    // EXPECT_NE records the failure with the name but lets the function go on, so the throw below
    // is what stops the test before a null is dereferenced.
    EXPECT_NE(o, nullptr) << name;
    if (!o)
        throw std::runtime_error("no object " + name);
    return *o;
}

Image& RewardsTestWorld::ImageOf(const std::string& name) const {
    return *Find(name).Get<Image>();
}

std::string RewardsTestWorld::TextOf(const std::string& name) const {
    return Find(name).Get<Text>()->text;
}

bool RewardsTestWorld::Shown(const std::string& name) const {
    return Find(name).ActiveInHierarchy();
}

// Each turn presses the close button of at most one other window, runs one frame and looks again.
// Three windows can stand in the way, so four turns are enough to close each once. With CaseWindow
// in front of NewLevelWindow, turn 0 presses "CaseWindowCloseButton" and turn 1 can find the
// wanted window shown. When nothing could be closed, waiting longer is pointless and the answer is
// false.
bool RewardsTestWorld::ShownInTurn(const std::string& name) {
    for (int turn = 0; turn < 4; ++turn) {
        if (Shown(name))
            return true;
        bool closed = false;
        for (const char* other : {"CaseWindow", "SecretCharOpenedWindow", "NewLevelWindow"}) {
            if (other != name && !closed && Shown(other))
                closed = Press(std::string(other) + "CloseButton");
        }
        if (!closed)
            return false;
        Frames(1);
    }
    return Shown(name);
}

bool RewardsTestWorld::Press(const std::string& name) const {
    return Find(name).Get<Button>()->Press();
}

EndWindows& RewardsTestWorld::Windows() const {
    return *Active().Find<EndWindows>(true);
}

// The first opening only provides a DataBox to write the key codes into. The second builds the
// battle that the test receives, after the codes have been set.
Scene& RewardsTestWorld::OpenBattle(const std::string& enemyKeyCode) {
    Open("GameScene");
    DataBox& box = *Active().Find<DataBox>(true);
    box.PlayerCharacterKeyCode = "char42_player";
    box.EnemyCharacterKeyCode = enemyKeyCode;
    return Open("GameScene");
}

// The marker belongs to the scene's own objects, so a newly built scene does not have it.
void RewardsTestWorld::MarkScene() {
    Active().NewObject("RewardsTestMarker");
}

bool RewardsTestWorld::StillMarked() const {
    return Active().FindObject("RewardsTestMarker") != nullptr;
}

void RewardsTestWorld::WinBattle() {
    EnemyController& enemy = *Active().Find<EnemyController>();
    // The damage comes from the health at this moment, so it also works in mid-battle: at 40 left,
    // the hit is 41.
    enemy.GetHit(enemy.PlayerHealth + 1);
}

void RewardsTestWorld::LoseBattle() {
    PlayerController& player = *Active().Find<PlayerController>();
    player.GetHit(player.PlayerHealth + 1);
}

void RewardsTestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i)
        rt.Frame(kStep);
}

void RewardsTestWorld::Advance(double seconds) {
    // The small allowance absorbs rounding in the summed steps. Without it, half a second could
    // take 31 frames instead of 30 when the clock ends a hair short.
    double until = Now() + seconds - 1e-9;
    while (Now() < until)
        rt.Frame(kStep);
}

double RewardsTestWorld::Now() const {
    return const_cast<Runtime&>(rt).Clock().Now();
}

std::vector<double> RewardsTestWorld::PlayTimes(const std::string& prefix) const {
    std::vector<double> times;
    for (const NullAudioOutput::Played& p : audio.History()) {
        // Searching backwards from position 0 can match only at the start of the name. "sfx_roll"
        // therefore also matches "sfx_rollsuccess_1", while "sfx_roll_" does not.
        if (!p.music && p.clip.rfind(prefix, 0) == 0)
            times.push_back(p.time);
    }
    return times;
}

// Counts whole lines that are equal to the text, unlike LogStartingWith, which accepts anything
// after the prefix.
int RewardsTestWorld::LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log)
        n += l == line ? 1 : 0;
    return n;
}

std::vector<std::string> RewardsTestWorld::LogStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& l : log) {
        if (l.rfind(prefix, 0) == 0)
            lines.push_back(l);
    }
    return lines;
}

}  // namespace dh::test
