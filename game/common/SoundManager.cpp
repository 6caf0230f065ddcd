/*
 * Sends every effect through one helper, which checks the switch, then the clip list and source,
 * and then plays one random clip. Only a stored 1 counts as on.
 */
#include "game/common/SoundManager.h"

#include "game/common/SavedData.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void SoundManager::PlayFrom(AudioSource* source, const std::vector<const AudioClip*>& clips) {
    if (Runtime::Current().Prefs().ReadInt(saved::kSoundsIsOn) != 1)
        return;
    if (clips.empty() || !source)
        return;
    // The upper bound is excluded, so with three clips the index is 0, 1 or 2.
    int index = Random::Range(0, int(clips.size()));
    source->PlayOneShot(clips[std::size_t(index)]);
}

void SoundManager::RemapReferences(const ReferenceMap& map) {
    // The list holds the addresses of the pointer fields, so each remap changes the field itself;
    // a source left out here would keep its old reference.
    for (AudioSource** source : {&BaseAttackAudioSource, &LastHitAudioSource, &HealAudioSource,
                                 &SkillAudioSource, &EndWindowAudioSource, &RollSuccessAudioSource,
                                 &RollAudioSource, &ClickAudioSource, &HeavyDamageAudioSource}) {
        map.Remap(*source);
    }
}

}  // namespace dh
