#include "game/progression/StartDataLoad.h"

#include <string>

#include "game/common/CharactersData.h"
#include "game/common/SavedData.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void StartDataLoad::EarlyStart() {
    Scene& scene = *GetScene();
    PreferenceStore& prefs = Runtime::Current().Prefs();
    // The wipe and the first values after it are one change: a kill between them must not leave
    // a wiped store that believes it was set up.
    PreferenceGroup firstData(prefs);
    if (ResetPlayerPrefs* reset = scene.Find<ResetPlayerPrefs>(true))
        reset->ClearAllPlayerPrefsData();
    prefs.WriteInt(saved::CardCountKey(saved::kStartingCharacter), saved::kOpenedCardCount);
    std::string selected = prefs.ReadString(saved::kMyPlayer);
    if (selected.empty()) {
        prefs.WriteString(saved::kMyPlayer, saved::kStartingCharacter);
        return;
    }
    // Only a catalogue that knows the starting character can tell a stale selection.
    CharactersData* characters = scene.Find<CharactersData>(true);
    if (characters && characters->FindPlayerObjectByKeyCode(saved::kStartingCharacter) &&
        !characters->FindPlayerObjectByKeyCode(selected)) {
        Log::Write("The selected character '" + selected + "' does not exist; selecting " +
                   saved::kStartingCharacter);
        prefs.WriteString(saved::kMyPlayer, saved::kStartingCharacter);
    }
}

}  // namespace dh
