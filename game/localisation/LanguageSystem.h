#pragma once
// The language files of a scene: picks the active language from the store ("_language", detected
// once per installation on the first run), parses its file and loads it into the language store.
// The language buttons switch languages through it; a switch reloads the open scene, which loads
// the new file.
#include <string>
#include <vector>

#include "game/common/ThatLanguage.h"
#include "platform/core/Component.h"

namespace dh {

class LanguageSystem : public Component, public LanguageFileSource {
public:
    // A packaged text file: its name ("lan_" followed by the language code) and its text.
    struct TextAsset {
        std::string name;
        std::string text;
    };

    // The words of the notice a fallback to English shows ("{0}" is the file's name).
    static constexpr const char* kFallbackNoticeKey = "1_main_language_fallback_notice";

    // Earlier files win when two names give the same code.
    std::vector<TextAsset> AllLangs;

    // Chooses the active language and loads its file; "" (nothing chosen yet) means the default
    // language. A file that is missing or broken (see Problem) gives way to English, which the
    // log and the language store's FallbackNotice() then say.
    void SetUpAllLangFiles() override;
    // Parses one language file and hands its keys and translations to the language store.
    void GetAllFromFile(const TextAsset& textAsset);
    // Stores `lang` as the active language and reloads the open scene through its loader.
    void ChangeLanguage(std::string lang);

    // The pieces of a language file: CRs dropped, line ends turned into "$", every "/r/n" into a
    // line feed, then split at each "$" keeping empty pieces. Even pieces are keys, odd ones
    // their translations. `logged` receives the text as it was before the split.
    static std::vector<std::string> SplitIntoPieces(const std::string& text, std::string* logged = nullptr);

    // What keeps a language file from being used, or "" when nothing does: it is not UTF-8, holds
    // no pair, ends on a key without its translation, has a line where a key should be that is no
    // key (letters, digits and "_": an empty line shifts the pairs, and a file with keys and texts
    // swapped has texts there), or lacks a key of `reference` (the English file's keys).
    static std::string Problem(const std::string& text, const std::vector<std::string>* reference);
};

}  // namespace dh
