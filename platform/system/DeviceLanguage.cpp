/*
 * Turns locale settings or a language code into an English language name through one fixed table.
 * The environment lookup finds the first usable entry and hands it to the code lookup, whose
 * answer is final: an unlisted language gives kUnknown and later entries are not tried. Plain
 * locales are filtered in both places, because the environment search has to step over them while
 * a direct call has to answer kNone.
 */
#include "platform/system/DeviceLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace dh {

namespace {

// Two-letter codes first; three-letter ones for the systems that report those.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},      {"az", "Azerbaijani"}, {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"bn", "Bengali"},     {"ca", "Catalan"},     {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},      {"el", "Greek"},       {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},    {"eu", "Basque"},      {"fa", "Persian"},
    {"fi", "Finnish"},    {"fo", "Faroese"},     {"fr", "French"},      {"ga", "Irish"},
    {"he", "Hebrew"},     {"iw", "Hebrew"},      {"hi", "Hindi"},       {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"hy", "Armenian"},    {"id", "Indonesian"},  {"in", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},     {"ja", "Japanese"},    {"ka", "Georgian"},
    {"kk", "Kazakh"},     {"ko", "Korean"},      {"ky", "Kyrgyz"},      {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"mk", "Macedonian"},  {"mn", "Mongolian"},   {"ms", "Malay"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},       {"nn", "Norwegian"},   {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"},  {"ro", "Romanian"},    {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},   {"sq", "Albanian"},    {"sr", "Serbian"},
    {"sv", "Swedish"},    {"sw", "Swahili"},     {"ta", "Tamil"},       {"tg", "Tajik"},
    {"th", "Thai"},       {"tk", "Turkmen"},     {"tr", "Turkish"},     {"uk", "Ukrainian"},
    {"ur", "Urdu"},       {"uz", "Uzbek"},       {"vi", "Vietnamese"},  {"zh", "Chinese"},
    {"ara", "Arabic"},    {"bel", "Belarusian"}, {"bul", "Bulgarian"},  {"ces", "Czech"},
    {"deu", "German"},    {"ger", "German"},     {"ell", "Greek"},      {"eng", "English"},
    {"spa", "Spanish"},   {"fin", "Finnish"},    {"fra", "French"},     {"fre", "French"},
    {"heb", "Hebrew"},    {"hun", "Hungarian"},  {"ita", "Italian"},    {"jpn", "Japanese"},
    {"kaz", "Kazakh"},    {"kor", "Korean"},     {"nld", "Dutch"},      {"dut", "Dutch"},
    {"nor", "Norwegian"}, {"pol", "Polish"},     {"por", "Portuguese"}, {"ron", "Romanian"},
    {"rum", "Romanian"},  {"rus", "Russian"},    {"srp", "Serbian"},    {"swe", "Swedish"},
    {"tur", "Turkish"},   {"ukr", "Ukrainian"},  {"vie", "Vietnamese"}, {"zho", "Chinese"},
    {"chi", "Chinese"},
};

// Changes ASCII letters alone and ignores the process locale, so matching does not vary with the
// very setting being examined.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal length is required first; it also keeps b[i] in range in the loop.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool IsPlainLocale(std::string_view value) {
    // Cuts the encoding and modifier, so "C.UTF-8" counts as plain too. The comparison is
    // case-sensitive: "c" is not plain.
    std::string_view base = value.substr(0, value.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

}  // namespace

std::string DeviceLanguage::FromCode(std::string_view code) {
    if (code.empty() || IsPlainLocale(code))
        return kNone;
    // Full names are tried before the code is cut, and the result takes the table's spelling:
    // "english" gives "English".
    for (const auto& [iso, name] : kLanguages)
        if (EqualsIgnoringCase(code, name))
            return std::string(name);
    // "ru_RU.UTF-8@euro" -> "ru"
    std::string_view language = code.substr(0, code.find_first_of("_-.@"));
    // The cut code must match a table code in full, so "eng" finds its own row and not "en". A
    // value that starts with a separator leaves an empty code, which matches nothing.
    for (const auto& [iso, name] : kLanguages)
        if (EqualsIgnoringCase(language, iso))
            return std::string(name);
    return kUnknown;
}

std::string DeviceLanguage::FromEnvironment() {
    // The order is the priority: a later variable is looked at only when the earlier ones held no
    // usable entry.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* raw = std::getenv(variable);
        std::string_view value = raw ? raw : "";
        // LANGUAGE is a list of preferences ("ru:en"); its first usable entry is the user's language.
        while (!value.empty()) {
            std::string_view entry = value.substr(0, value.find(':'));
            // Removes the entry and its colon. With "ru:en" the first pass takes 3 characters and
            // leaves "en"; the second is capped at the 2 remaining, which ends the loop.
            value.remove_prefix(std::min(value.size(), entry.size() + 1));
            if (!entry.empty() && !IsPlainLocale(entry))
                return FromCode(entry);
        }
    }
    return kNone;
}

}  // namespace dh
