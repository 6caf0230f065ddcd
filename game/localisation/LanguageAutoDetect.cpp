#include "game/localisation/LanguageAutoDetect.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void LanguageAutoDetect::TryToDetectLanguage() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt("_firstTimeLanguageDetecting") != 0)
        return;
    prefs.WriteInt("_firstTimeLanguageDetecting", 1);
    prefs.WriteString("_language", Runtime::Current().SystemLanguage() == "English" ? "en" : "ru");
    Log::Write("Language Auto-Detected: " + prefs.ReadString("_language"));
}

}  // namespace dh
