#include "game/progression/ResetPlayerPrefs.h"

#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void ResetPlayerPrefs::ClearAllPlayerPrefsData() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt("_allDataClearFlag") != 0)
        return;
    prefs.ClearAll();
    prefs.WriteInt("_allDataClearFlag", 1);
}

}  // namespace dh
