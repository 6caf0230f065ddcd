#include "game/flow/MusicTransition.h"

#include "game/flow/MusicManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

thread_local MusicTransition* MusicTransition::instance = nullptr;

MusicTransition::~MusicTransition() {
    // A discarded copy is destroyed while the kept one lives on, so it must not clear a pointer
    // that belongs to the other.
    if (instance == this)
        instance = nullptr;
}

void MusicTransition::EarlyStart() {
    Scene& scene = *GetScene();
    if (instance && instance != this) {
        // Hidden at once: the copy's other components must not start before it is removed.
        GetObject().SetActive(false);
        scene.Destroy(&GetObject());
        return;
    }
    instance = this;
    scene.KeepAcrossScenes(&GetObject());
}

void MusicTransition::FadeInMusic() {
    // The later of a fade in and a fade out asked in one frame decides.
    if (MusicAnimator) {
        MusicAnimator->ResetTrigger("fadeOut");
        MusicAnimator->SetTrigger("fadeIn");
    }
}

void MusicTransition::FadeOutMusic() {
    if (MusicAnimator) {
        MusicAnimator->ResetTrigger("fadeIn");
        MusicAnimator->SetTrigger("fadeOut");
    }
}

void MusicTransition::FadeSceneMusicTo(float volume) {
    Scene* scene = GetScene();
    // Looked up on every call because this object outlives scenes, and a remembered manager could
    // belong to one that has closed.
    MusicManager* music = scene ? scene->Find<MusicManager>() : nullptr;
    if (music && music->MainAudioSource)
        music->MainAudioSource->FadeVolume(volume, MusicFadeSeconds);
}

void MusicTransition::RemapReferences(const ReferenceMap& map) {
    map.Remap(MusicAnimator);
}

}  // namespace dh
