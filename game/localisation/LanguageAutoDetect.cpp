#include "game/localisation/LanguageAutoDetect.h"

#include "game/common/Languages.h"
#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void LanguageAutoDetect::TryToDetectLanguage() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt(saved::kFirstTimeLanguageDetecting) != 0)
        return;
    prefs.WriteInt(saved::kFirstTimeLanguageDetecting, 1);
    const std::string& device = Runtime::Current().SystemLanguage();
    prefs.WriteString(saved::kLanguage,
                      Languages::ForDevice(device, Languages::Codes(Runtime::Current().Texts())));
    Log::Write("Language Auto-Detected: " + prefs.ReadString(saved::kLanguage));
}

}  // namespace dh
