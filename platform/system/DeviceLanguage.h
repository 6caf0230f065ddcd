#pragma once
// The language of the device as the game sees it: an English language name ("English",
// "Russian", ...), "None" when the system names no language at all (no locale variable, or only
// the plain "C"/"POSIX" locale), or "Unknown" when it names a language we do not list.
#include <string>
#include <string_view>

namespace dh {

class DeviceLanguage {
public:
    static constexpr const char* kUnknown = "Unknown";
    static constexpr const char* kNone = "None";

    // The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set, not empty and not the
    // plain "C"/"POSIX" locale, turned into a language name; kNone when there is no such one.
    static std::string FromEnvironment();
    // A locale or language code ("ru_RU.UTF-8", "pt-BR", "de", "eng") or a language name
    // ("english") turned into the language name; the --system-language override. An empty code
    // and the plain locales give kNone.
    static std::string FromCode(std::string_view code);
};

}  // namespace dh
