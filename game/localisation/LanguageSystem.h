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

    // Earlier files win when two names give the same code.
    std::vector<TextAsset> AllLangs;

    // Chooses the active language and loads its file; "" (nothing chosen yet) means the default
    // language. Without a file for it nothing is loaded, and the log says so.
    void SetUpAllLangFiles() override;
    // Parses one language file and hands its keys and translations to the language store.
    void GetAllFromFile(const TextAsset& textAsset);
    // Stores `lang` as the active language and reloads the open scene through its loader.
    void ChangeLanguage(std::string lang);

    // The pieces of a language file: CRs dropped, line ends turned into "$", every "/r/n" into a
    // line feed, then split at each "$" keeping empty pieces. Even pieces are keys, odd ones
    // their translations. `logged` receives the text as it was before the split.
    static std::vector<std::string> SplitIntoPieces(const std::string& text, std::string* logged = nullptr);
};

}  // namespace dh
