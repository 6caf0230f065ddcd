#include "game/flow/SettingsSystem.h"

#include <string>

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
    bool on = Store().ReadInt(key) == 0;
    Store().WriteInt(key, on ? 1 : 0);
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
    if (Store().ReadInt("_firstTimeSetSettings") != 0)
        return;
    Store().WriteInt("_firstTimeSetSettings", 1);
    Store().WriteInt("_soundsIsOn", 1);
    Store().WriteInt("_musicIsOn", 1);
}

void SettingsSystem::Start() {
    StartSequence(BugFixingLowWait());
}

Sequence SettingsSystem::BugFixingLowWait() {
    co_await WaitSeconds(0.01);
    OnStartWithLowWait();
}

void SettingsSystem::OnStartWithLowWait() {
    Show(SoundsToggle, "_soundsIsOn");
    Show(MusicToggle, "_musicIsOn");
}

void SettingsSystem::ChangeSoundsToggle() {
    Flip("_soundsIsOn", SoundsToggle, "Sounds Toggle : ");
}

void SettingsSystem::ChangeMusicToggle() {
    Flip("_musicIsOn", MusicToggle, "Music Toggle : ");
}

void SettingsSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(SoundsToggle);
    map.Remap(MusicToggle);
}

}  // namespace dh
