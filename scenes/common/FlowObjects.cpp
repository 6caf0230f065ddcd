/*
 * Creates the objects that screens share and connects them to one another. A button's action from
 * OpenScene calls the LevelLoader, which holds the Animator of the full-screen cover; as the cover
 * closes, its clip raises an event that asks the run's MusicTransition to fade the music. That
 * object has an Animator of its own, whose clips call back into it. The helpers return references
 * or actions tied to objects in the scene, so these must not be used after the scene is gone.
 */
#include "scenes/common/FlowObjects.h"

#include <optional>

#include "game/common/Languages.h"
#include "game/common/LevelLoader.h"
#include "game/common/SoundManager.h"
#include "game/common/ThatLanguage.h"
#include "game/flow/MusicManager.h"
#include "game/flow/MusicTransition.h"
#include "game/localisation/LanguageAutoDetect.h"
#include "game/localisation/LanguageSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {

// Both clips address the cover by the child name "Cover", which AddSceneLoader has to keep.
std::shared_ptr<const AnimatorController> BuildTransitionController(float transitionTime) {
    Color ink = UiFactory::Ink;
    // Switching the cover off at the end matters as much as fading it: it catches taps, so an
    // invisible but active cover would still block the screen.
    auto reveal = ClipBuilder("transition_reveal", FlowObjects::RevealSeconds)
                      .Active("Cover", {{0, true}, {FlowObjects::RevealSeconds, false}})
                      .Fade("Cover", ink, {{0, 1}, {FlowObjects::RevealSeconds, 0}})
                      .Build();
    // Reveal leaves the cover inactive, so this clip turns it on again at time 0. The event sits
    // at 0 too, letting the music fade while the cover closes rather than after it.
    auto out = ClipBuilder("transition_out", transitionTime)
                   .Active("Cover", {{0, true}})
                   .Fade("Cover", ink, {{0, 0}, {transitionTime, 1}})
                   .Event(0, "FadeOutMusic")
                   .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "scene_transition";
    controller->AddState("Reveal", reveal, {.loop = false});
    controller->AddState("Out", out, {.loop = false});
    // A second "start" while the cover closes must not open it again.
    controller->OnTrigger("start", "Out", {"Reveal"});
    return controller;
}

// The controller refers to nothing of a scene: every scene's loader shares one.
std::shared_ptr<const AnimatorController> TransitionController() {
    // Built on a thread's first call and kept from then on. Sharing works because the clip names
    // its event as text and each Animator looks up its own handler.
    thread_local const std::shared_ptr<const AnimatorController> controller =
        BuildTransitionController(FlowObjects::TransitionSeconds);
    return controller;
}

// Unlike the cover's controller this one binds its events to a particular MusicTransition, so it
// is built anew for each and must not outlive it.
std::shared_ptr<const AnimatorController> MusicController(MusicTransition& music) {
    // The clips animate nothing themselves: each calls FadeSceneMusicTo once at time 0, with 0 for
    // silence or 1 for full, and lasts as long as the fade.
    auto down = ClipBuilder("music_fade_out", MusicTransition::MusicFadeSeconds)
                    .Event(0, Action::Bind(&music, &MusicTransition::FadeSceneMusicTo, 0.0f))
                    .Build();
    auto up = ClipBuilder("music_fade_in", MusicTransition::MusicFadeSeconds)
                  .Event(0, Action::Bind(&music, &MusicTransition::FadeSceneMusicTo, 1.0f))
                  .Build();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "music_transition";
    // A state without a clip, so no fade begins until a trigger fires.
    controller->AddState("Idle", nullptr);
    controller->AddState("FadeOut", down, {.loop = false});
    // FadeIn returns to Idle when done, whereas FadeOut stays where it is, keeping the faded-out
    // state until the next trigger.
    controller->AddState("FadeIn", up, {.loop = false, .exitToDefault = true});
    controller->OnTrigger("fadeOut", "FadeOut");
    controller->OnTrigger("fadeIn", "FadeIn");
    return controller;
}
}  // namespace

LevelLoader& FlowObjects::AddSceneLoader(Scene& scene) {
    Object& root = scene.NewObject("LevelLoader");
    Object& transition = root.AddChild("Transition");
    // A high order puts the cover above the screen's own canvases.
    transition.Add<Canvas>().sortingOrder = 1000;
    Image& cover = UiFactory::AddBackdrop(transition, "Cover", UiFactory::Ink);
    // Taps do not reach the screen while it is covered.
    cover.raycastTarget = true;
    Animator& animator = transition.Add<Animator>(TransitionController());
    // Looks up the instance when the event fires, not when the scene is built, as the object may
    // come from an earlier scene. Without one the cover still closes, and the music is left alone.
    animator.eventHandlers["FadeOutMusic"] = Action::Of([] {
        if (MusicTransition::instance)
            MusicTransition::instance->FadeOutMusic();
    });
    // The loader gets the same duration as the "Out" clip; the two must stay equal for the cover
    // to be fully closed when that time is up.
    return root.Add<LevelLoader>(&animator, TransitionSeconds);
}

LanguageSystem& FlowObjects::AddLanguage(Scene& scene) {
    scene.NewObject("ThatLanguage").Add<ThatLanguage>();
    Object& holder = scene.NewObject("LanguageSystem");
    LanguageSystem& languages = holder.Add<LanguageSystem>();
    holder.Add<LanguageAutoDetect>();
    const TextFiles& files = Runtime::Current().Texts();
    // The prefixed name serves both as the file to read and as the entry's key. A language whose
    // file cannot be read is skipped, so AllLangs may hold fewer entries than there are codes.
    for (const std::string& code : GameContent::Get().Languages()) {
        const std::string name = Languages::kFilePrefix + code;
        if (std::optional<std::string> text = files.Read(name))
            languages.AllLangs.push_back({name, *text});
    }
    return languages;
}

void FlowObjects::AddMusic(Scene& scene, const std::string& musicClip) {
    Object& keeper = scene.NewObject("MusicTransition");
    MusicTransition& transition = keeper.Add<MusicTransition>();
    Object& animatorObject = keeper.AddChild("MusicAnimator");
    // The controller binds to `transition`, which therefore has to exist first.
    transition.MusicAnimator = &animatorObject.Add<Animator>(MusicController(transition));

    Object& player = scene.NewObject("MainAudioSource");
    AudioSource& source = player.Add<AudioSource>();
    source.clip = Runtime::Current().Clips().Get(musicClip);
    source.isMusic = true;
    source.loop = true;
    source.fadeInSeconds = 1.0f;
    source.fadeOutSeconds = 0.4f;
    player.Add<MusicManager>().MainAudioSource = &source;
}

SoundManager& FlowObjects::AddClickSounds(Scene& scene) {
    Object& holder = scene.NewObject("SoundManager");
    SoundManager& sounds = holder.Add<SoundManager>();
    sounds.ClickAudioSource = &holder.Add<AudioSource>();
    AudioClipLibrary& clips = Runtime::Current().Clips();
    for (const char* name : {"sfx_click_1", "sfx_click_2", "sfx_click_3"}) {
        // Missing clips are left out, so ClickSFX never receives a null pointer here, though it
        // may end up short or empty.
        if (const AudioClip* clip = clips.Get(name))
            sounds.ClickSFX.push_back(clip);
    }
    return sounds;
}

// Kept apart from any button so that a screen can put it first in a button's action list, ahead of
// what the button does.
Action FlowObjects::ClickSound(SoundManager& sounds) {
    return Action::Bind(&sounds, &SoundManager::PlayClickSFX);
}

// A negative index means that the name is not registered.
bool FlowObjects::SceneExists(const std::string& sceneName) {
    return Runtime::Current().Scenes().IndexOf(sceneName) >= 0;
}

// The check runs when the button is built, not when it is pressed, so the scene list must be
// registered before any screen is. A scene added later would not revive a button that was given
// the empty action.
Action FlowObjects::OpenScene(LevelLoader& loader, const std::string& sceneName) {
    if (!SceneExists(sceneName)) {
        Log::Write("FlowObjects: there is no scene '" + sceneName +
                   "' in the build list; its button leads nowhere");
        return Action();
    }
    return Action::Bind(&loader, &LevelLoader::LoadScene, sceneName);
}

}  // namespace dh
