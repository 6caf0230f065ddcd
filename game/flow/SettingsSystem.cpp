/*
 * Treats the store as the truth and the toggles as a display of it. The early start writes the
 * defaults once, guarded by a flag; the normal start shows the stored values after a short wait. A
 * press flips the stored value first and then updates its toggle.
 */
#include "game/flow/SettingsSystem.h"

#include <string>

#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Toggle.h"

namespace dh {

namespace {
PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

void Flip(const char* key, Toggle* toggle, const char* logText) {
    // A stored 0 becomes 1, and any other value becomes 0.
    bool on = Store().ReadInt(key) == 0;
    Store().WriteInt(key, on ? 1 : 0);
    // A notifying setter could report the change back to the handlers that flip the value, and one
    // press would then flip it twice.
    if (toggle)
        toggle->SetIsOnWithoutNotify(on);
    Log::Write(logText + std::to_string(Store().ReadInt(key)));
}

void Show(Toggle* toggle, const char* key) {
    if (toggle)
        toggle->SetIsOnWithoutNotify(Store().ReadInt(key) != 0);
}
}  // namespace

void SettingsSystem::EarlyStart() {
    // Once the flag is set the defaults are left alone, so a player who switched the music off
    // finds it still off next time.
    if (Store().ReadInt(saved::kFirstTimeSetSettings) != 0)
        return;
    Store().WriteInt(saved::kFirstTimeSetSettings, 1);
    Store().WriteInt(saved::kSoundsIsOn, 1);
    Store().WriteInt(saved::kMusicIsOn, 1);
}

void SettingsSystem::Start() {
    StartSequence(BugFixingLowWait());
}

Sequence SettingsSystem::BugFixingLowWait() {
    // The sequence pauses here for a hundredth of a second without blocking the frame; the toggles
    // are set when it resumes.
    co_await WaitSeconds(0.01);
    OnStartWithLowWait();
}

void SettingsSystem::OnStartWithLowWait() {
    Show(SoundsToggle, saved::kSoundsIsOn);
    Show(MusicToggle, saved::kMusicIsOn);
}

void SettingsSystem::ChangeSoundsToggle() {
    Flip(saved::kSoundsIsOn, SoundsToggle, "Sounds Toggle : ");
}

void SettingsSystem::ChangeMusicToggle() {
    Flip(saved::kMusicIsOn, MusicToggle, "Music Toggle : ");
}

void SettingsSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(SoundsToggle);
    map.Remap(MusicToggle);
}

}  // namespace dh
