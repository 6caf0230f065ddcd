/*
 * Drives the game by polling: Update first compares the scene's name with the last one seen and
 * lets EnterScene reset the per-scene state, then, once nextActionAt_ has passed, gives one step
 * to the handler for that scene. Handlers find buttons by object name and push nextActionAt_
 * further after a press that needs more time. The battle and win counts are not reset on a scene
 * change, so they run over the whole session.
 */
#include "game/autoplay/AttractMode.h"

#include <cstdio>

#include "game/autoplay/BattlePilot.h"
#include "game/collection/ThatLevelInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace dh {

namespace {
bool Shown(Scene& scene, const std::string& name) {
    Object* o = scene.FindObject(name);
    return o && o->ActiveInHierarchy();
}
}  // namespace

void AttractMode::EarlyStart() {
    if (Scene* scene = GetScene())
        scene->KeepAcrossScenes(&GetObject());
}

// Returns false when the object, its Button or its interactability is missing, so callers can
// treat a button that is not there yet as a reason to try again next turn.
bool AttractMode::ClickIfPossible(const std::string& name) {
    Scene* scene = GetScene();
    Object* o = scene ? scene->FindObject(name) : nullptr;
    Button* b = o ? o->Get<Button>() : nullptr;
    if (!b || !b->IsInteractable())
        return false;
    return b->Press();
}

void AttractMode::EnterScene(const std::string& name) {
    scene_ = name;
    sceneEnteredAt_ = Time::Now();
    nextActionAt_ = Time::Now() + PressDelay;
    outcomeSeen_ = false;
    levelChosen_ = false;
    Log::Write("autoplay: scene " + name);
    if (name == "GameScene") {
        battleStartedAt_ = Time::Now();
        // Each battle gets a new pilot, because BattlePilot looks up its buttons only once, in
        // Start.
        GetScene()->NewObject("AutoPilot").Add<BattlePilot>();
    }
}

void AttractMode::ActInMainMenu() {
    // Replaces the single PressDelay set by Update, so the button is not pressed again during the
    // change of scene: 10 s at the default of 1 s. EnterScene shortens the wait again on arrival.
    if (ClickIfPossible("PlayButton"))
        nextActionAt_ = Time::Now() + 10 * PressDelay;
}

void AttractMode::ActOnLevelMap() {
    Scene& scene = *GetScene();
    if (!levelChosen_) {
        // The furthest open level is the one a player would try next.
        std::string best;
        // Relies on gapless numbering from Level1, as the first missing name ends the search. With
        // Level1 to Level3 open and Level4 closed, best ends as Level3.
        for (int i = 1; i < 100; ++i) {
            std::string name = "Level" + std::to_string(i);
            Object* o = scene.FindObject(name);
            if (!o)
                break;
            const ThatLevelInfo* info = o->Get<ThatLevelInfo>();
            if (info && info->canOpen)
                best = name;
        }
        if (!best.empty() && ClickIfPossible(best))
            levelChosen_ = true;
        return;
    }
    if (!Shown(scene, "LevelWindow")) {
        levelChosen_ = false;  // the tap did not open the window: choose again
        return;
    }
    if (ClickIfPossible("LevelWindowPlayButton"))
        nextActionAt_ = Time::Now() + 10 * PressDelay;
}

void AttractMode::ActInBattle() {
    Scene& scene = *GetScene();
    bool won = Shown(scene, "WinWindow");
    bool lost = Shown(scene, "LoseWindow");
    if (!won && !lost)
        return;
    // Counts the battle once, however long the window stays up; EnterScene clears the flag for the
    // next one.
    if (!outcomeSeen_) {
        outcomeSeen_ = true;
        ++battles_;
        if (won)
            ++wins_;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay: battle %d %s after %.1f s (%d of %d won)", battles_,
                      won ? "won" : "lost", Time::Now() - battleStartedAt_, wins_, battles_);
        Log::Write(line);
        nextActionAt_ = Time::Now() + OutcomeDelay;
        return;
    }
    // Announcements first, then back to the map.
    for (const char* close :
         {"CaseWindowCloseButton", "SecretCharOpenedWindowCloseButton", "NewLevelWindowCloseButton"}) {
        if (ClickIfPossible(close)) {
            nextActionAt_ = Time::Now() + PressDelay;
            return;
        }
    }
    // Reached only when no announcement took a press, so the last battle's outcome window is left
    // on screen.
    if (BattleLimit > 0 && battles_ >= BattleLimit) {
        Log::Write("autoplay: done");
        SetEnabled(false);
        return;
    }
    if (ClickIfPossible(won ? "WinWindowMapButton" : "LoseWindowMapButton"))
        nextActionAt_ = Time::Now() + 10 * PressDelay;
}

void AttractMode::Update() {
    Scene* scene = GetScene();
    if (!scene)
        return;
    if (scene->Name() != scene_)
        EnterScene(scene->Name());
    if (Time::Now() < nextActionAt_)
        return;
    // Set before the handler runs, so that a handler can overwrite it with a longer wait.
    nextActionAt_ = Time::Now() + PressDelay;
    if (scene_ == "MainMenu")
        ActInMainMenu();
    else if (scene_ == "LevelMap")
        ActOnLevelMap();
    else if (scene_ == "GameScene")
        ActInBattle();
    else if (scene_ != "PreGameScene")
        ClickIfPossible("BackButton");
}

}  // namespace dh
