#include "game/localisation/LanguageSystem.h"

#include "game/common/Languages.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/localisation/LanguageAutoDetect.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}
}  // namespace

std::vector<std::string> LanguageSystem::SplitIntoPieces(const std::string& text, std::string* logged) {
    std::string flat = text;
    ReplaceAll(flat, "\r", "");
    ReplaceAll(flat, "\n", "$");
    ReplaceAll(flat, "/r/n", "\n");
    if (logged)
        *logged = flat;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = flat.find('$'); at != std::string::npos; at = flat.find('$', start)) {
        pieces.push_back(flat.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(flat.substr(start));
    return pieces;
}

void LanguageSystem::GetAllFromFile(const TextAsset& textAsset) {
    // One line of what was loaded, not the file itself: it is read on every scene load.
    std::vector<std::string> pieces = SplitIntoPieces(textAsset.text);
    Log::Write("Language file loaded, translations: " + std::to_string(pieces.size() / 2));
    std::vector<std::string> keys, translations;
    keys.reserve(pieces.size() / 2 + 1);
    translations.reserve(pieces.size() / 2);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        (i % 2 == 0 ? keys : translations).push_back(std::move(pieces[i]));
    if (ThatLanguage* store = ThatLanguage::InScene(*GetScene()))
        store->LoadMe(std::move(keys), std::move(translations));
}

void LanguageSystem::SetUpAllLangFiles() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    std::string language = prefs.ReadString(saved::kLanguage);
    if (prefs.ReadInt(saved::kFirstTimeLanguageDetecting) == 0) {
        if (LanguageAutoDetect* detect = GetScene()->Find<LanguageAutoDetect>(true))
            detect->TryToDetectLanguage();
        language = prefs.ReadString(saved::kLanguage);
    }
    std::string target = language.empty() ? Languages::kDefault : language;
    for (const TextAsset& file : AllLangs) {
        if (Languages::CodeOf(file.name) == target) {
            GetAllFromFile(file);
            return;
        }
    }
    // The store keeps the lists it had, so the last scene's words stay on screen: say why.
    Log::Write("Language: no language file for \"" + target + "\"; the words shown stay as they were");
}

void LanguageSystem::ChangeLanguage(std::string lang) {
    Runtime::Current().Prefs().WriteString(saved::kLanguage, lang);
    if (LevelLoader* loader = GetScene()->Find<LevelLoader>(true)) {
        loader->ReloadCurrentScene();
        return;
    }
    // A scene without a loader still has to show the new language.
    SceneManager& scenes = Runtime::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneName());
}

}  // namespace dh
