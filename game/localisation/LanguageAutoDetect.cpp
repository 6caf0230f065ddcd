/*
 * Picks the first language of an installation: it gathers the codes of the available language
 * files, lets the device's language choose among them and stores the result, which it does not
 * return. A stored flag makes later calls leave at once.
 */
#include "game/localisation/LanguageAutoDetect.h"

#include <string>
#include <vector>

#include "game/common/Languages.h"
#include "game/common/SavedData.h"
#include "game/localisation/LanguageSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void LanguageAutoDetect::TryToDetectLanguage() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadInt(saved::kFirstTimeLanguageDetecting) != 0)
        return;
    // Set before the choice is made and whatever it turns out to be, so a language the player
    // picks later is not replaced by another detection.
    prefs.WriteInt(saved::kFirstTimeLanguageDetecting, 1);
    // The languages are the files the scene's language system holds (the content's, as the
    // screens are built); without one, the content's files themselves.
    std::vector<std::string> codes;
    // A component that is on no object has no scene to ask and takes the codes from the content.
    Scene* scene = ObjectPtr() ? GetScene() : nullptr;
    const LanguageSystem* files = scene ? scene->Find<LanguageSystem>(true) : nullptr;
    if (files) {
        for (const LanguageSystem::TextAsset& file : files->AllLangs)
            codes.push_back(Languages::CodeOf(file.name));
    } else {
        codes = Languages::Codes(Runtime::Current().Texts());
    }
    const std::string& device = Runtime::Current().SystemLanguage();
    prefs.WriteString(saved::kLanguage, Languages::ForDevice(device, codes));
    Log::Write("Language Auto-Detected: " + prefs.ReadString(saved::kLanguage));
}

}  // namespace dh
