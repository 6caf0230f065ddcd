#include "game/localisation/LanguageAutoDetect.h"

#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/system/DeviceLanguage.h"

namespace dh {

void LanguageAutoDetect::TryToDetectLanguage() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt(saved::kFirstTimeLanguageDetecting) != 0)
        return;
    prefs.WriteInt(saved::kFirstTimeLanguageDetecting, 1);
    const std::string& device = Runtime::Current().SystemLanguage();
    bool english = device == "English" || device == DeviceLanguage::kNone;
    prefs.WriteString(saved::kLanguage, english ? "en" : "ru");
    Log::Write("Language Auto-Detected: " + prefs.ReadString(saved::kLanguage));
}

}  // namespace dh
