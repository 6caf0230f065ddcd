/*
 * Reads the music switch once at early start and plays the source only for a stored 1. Its place
 * in the startup order puts it after the step that writes the switch's defaults.
 */
#include "game/flow/MusicManager.h"

#include "game/common/SavedData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void MusicManager::EarlyStart() {
    if (Runtime::Current().Prefs().ReadInt(saved::kMusicIsOn) == 1) {
        if (MainAudioSource)
            MainAudioSource->Play();
    } else {
        Log::Write("Music is Disables");
    }
}

void MusicManager::RemapReferences(const ReferenceMap& map) {
    map.Remap(MainAudioSource);
}

}  // namespace dh
