/*
 * Clears the preference store once, guarded by a flag.
 */
#include "game/progression/ResetPlayerPrefs.h"

#include "game/common/SavedData.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void ResetPlayerPrefs::ClearAllPlayerPrefsData() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt(saved::kAllDataClearFlag) != 0)
        return;
    prefs.ClearAll();
    // Must follow ClearAll, which would wipe the flag too.
    prefs.WriteInt(saved::kAllDataClearFlag, 1);
}

}  // namespace dh
