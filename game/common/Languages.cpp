/*
 * Finds out which languages the content folder offers and settles which one applies. Codes turns
 * file names into a sorted list, ForDevice picks a code for a device with the help of such a list,
 * and Active reads the choice stored in the preferences. ForDevice stores nothing itself, so its
 * pick has to be saved before Active can return it.
 */
#include "game/common/Languages.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "game/common/SavedData.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/system/DeviceLanguage.h"

namespace dh {

std::string Languages::CodeOf(std::string fileName) {
    const std::string prefix = kFilePrefix;
    // The search resumes where the text was cut, so a repeated prefix goes too: "lan_lan_en"
    // becomes "lan_en" and then "en".
    for (std::size_t at = fileName.find(prefix); at != std::string::npos; at = fileName.find(prefix, at))
        fileName.erase(at, prefix.size());
    return fileName;
}

std::vector<std::string> Languages::Codes(const TextFiles& files) {
    std::vector<std::string> codes;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(files.ContentDir(), ec)) {
        // A file as TextFiles reads it: "lan_de" or "lan_de.txt".
        std::filesystem::path path = entry.path();
        if (path.extension() == ".txt")
            path.replace_extension();
        const std::string name = path.filename().string();
        if (name.rfind(kFilePrefix, 0) != 0)
            continue;
        if (!entry.is_regular_file(ec)) {
            // Said once a run (of each thread's runtime): every screen lists the languages.
            static thread_local std::set<std::string> told;
            if (told.insert(entry.path().string()).second)
                Log::Write("Language: " + entry.path().string() +
                           " is not a plain file, so no language file");
            continue;
        }
        std::string code = CodeOf(name);
        // A bare "lan_" leaves an empty code, and "lan_de" beside "lan_de.txt" would list "de"
        // twice.
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    // Directory iteration has no specified order, so the list is sorted to be the same everywhere.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string Languages::ForDevice(const std::string& deviceLanguage, const std::vector<std::string>& codes) {
    if (deviceLanguage == DeviceLanguage::kNone)
        return kWithoutDeviceLanguage;
    for (const std::string& code : codes) {
        if (DeviceLanguage::FromCode(code) == deviceLanguage)
            return code;
    }
    return kDefault;
}

std::string Languages::Active() {
    std::string language = Runtime::Current().Prefs().ReadString(saved::kLanguage);
    return language.empty() ? kDefault : language;
}

}  // namespace dh
