#include "game/progression/StartDataLoad.h"

#include <string>

#include "game/common/CharactersData.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void StartDataLoad::EarlyStart() {
    Scene& scene = *GetScene();
    if (ResetPlayerPrefs* reset = scene.Find<ResetPlayerPrefs>(true))
        reset->ClearAllPlayerPrefsData();
    PreferenceStore& prefs = Runtime::Current().Prefs();
    prefs.WriteInt(StartingCharacter, 4);
    std::string selected = prefs.ReadString("_myPlayer");
    if (selected.empty()) {
        prefs.WriteString("_myPlayer", StartingCharacter);
        return;
    }
    // Only a catalogue that knows the starting character can tell a stale selection.
    CharactersData* characters = scene.Find<CharactersData>(true);
    if (characters && characters->FindPlayerObjectByKeyCode(StartingCharacter) &&
        !characters->FindPlayerObjectByKeyCode(selected)) {
        Log::Write("The selected character '" + selected + "' does not exist; selecting " +
                   StartingCharacter);
        prefs.WriteString("_myPlayer", StartingCharacter);
    }
}

}  // namespace dh
