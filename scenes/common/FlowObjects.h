#pragma once
// The objects every screen of the game carries besides its own widgets: the scene loader with
// its transition, the language store and files, the music (with the run's music-transition
// object) and the click sounds of the buttons. Scene builders add the ones they need.
#include <string>

#include "platform/core/Action.h"

namespace dh {

class LevelLoader;
class LanguageSystem;
class Scene;
class SoundManager;

class FlowObjects {
public:
    // How long a newly opened scene takes to show itself from the ink-coloured cover.
    static constexpr float RevealSeconds = 0.45f;
    // How long the cover takes to close over a scene when another one is opened; the same on
    // every screen.
    static constexpr float TransitionSeconds = 0.5f;

    // "LevelLoader" with its "Transition": a cover over the whole screen that clears when the
    // scene opens and closes again over TransitionSeconds when "start" fires (taking the music
    // down with it).
    static LevelLoader& AddSceneLoader(Scene& scene);
    // "ThatLanguage" (the store; the first one of the run stays) and "LanguageSystem" with every
    // language file and the first-run detection.
    static LanguageSystem& AddLanguage(Scene& scene);
    // "MusicTransition" (the first one of the run stays) and "MainAudioSource", the scene's music
    // player with its MusicManager, playing the clip named `musicClip` on a loop.
    static void AddMusic(Scene& scene, const std::string& musicClip);
    // "SoundManager" with the click sounds; ClickSound() plays one through it.
    static SoundManager& AddClickSounds(Scene& scene);
    static Action ClickSound(SoundManager& sounds);
    // A press that leads to `sceneName` through the loader; nothing when that scene is not in
    // the build list (yet), so the button stays but leads nowhere, and the log says so.
    static Action OpenScene(LevelLoader& loader, const std::string& sceneName);
    static bool SceneExists(const std::string& sceneName);
};

}  // namespace dh
