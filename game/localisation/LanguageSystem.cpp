/*
 * Chooses a scene's language file, checks it and hands its keys and translations to the language
 * store. SetUpAllLangFiles judges the chosen file with Problem, using the English file's keys as
 * the measure, and loads either that file, English, or the broken file as it is. SplitIntoPieces
 * does the parsing for both the check and the loading, so the two agree on what is a key.
 * ChangeLanguage only stores the choice and reloads the scene.
 */
#include "game/localisation/LanguageSystem.h"

#include <set>

#include "game/common/Languages.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/localisation/LanguageAutoDetect.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Utf8.h"

namespace dh {

namespace {
// Builds the result in one pass and goes on searching behind each match in the old text, so what
// was put in is not searched again. `from` must not be empty: it would match at the same place
// forever.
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
    // This has to come after the real line ends became "$", or the line feeds made here would
    // split the text too. "k1\r\nA/r/nB\r\n" becomes "k1$A\nB$" and gives the pieces "k1", "A\nB"
    // and "".
    ReplaceAll(flat, "/r/n", "\n");
    if (logged)
        *logged = flat;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = flat.find('$'); at != std::string::npos; at = flat.find('$', start)) {
        pieces.push_back(flat.substr(start, at - start));
        start = at + 1;
    }
    // The rest is added even when it is empty, so there is at least one piece, and a file that
    // ends in a line break ends in an empty one.
    pieces.push_back(flat.substr(start));
    return pieces;
}

namespace {
// Only ASCII characters pass, so going byte by byte is enough: a letter outside ASCII has bytes
// that fail the test.
bool IsKey(const std::string& piece) {
    if (piece.empty())
        return false;
    for (char c : piece) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The keys of a file as the store would take them: every even piece, but a last empty one (the
// file's final line break).
std::vector<std::string> KeysOf(const std::vector<std::string>& pieces) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        if (!(i + 1 == pieces.size() && pieces[i].empty()))
            keys.push_back(pieces[i]);
    }
    return keys;
}

}  // namespace

std::string LanguageSystem::Problem(const std::string& text, const std::vector<std::string>* reference) {
    if (!Utf8::IsValid(text))
        return "it is not UTF-8 text";
    std::vector<std::string> pieces = SplitIntoPieces(text);
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();  // the final line break
    if (pieces.size() < 2)
        return "it holds no translations";
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        if (!IsKey(pieces[i])) {
            std::string shown = Utf8::Truncate(pieces[i], 30);
            return "line " + std::to_string(i + 1) + " should hold a key but holds \"" + shown +
                   "\" (an empty line, or keys and texts swapped?)";
        }
    }
    if (pieces.size() % 2 != 0)
        return "its last key (line " + std::to_string(pieces.size()) + ") has no translation";
    // Only missing keys count against the file; keys the reference does not have are accepted. The
    // message gives the number missing and the first of them in the reference's order.
    if (reference) {
        std::set<std::string> keys;
        for (std::size_t i = 0; i < pieces.size(); i += 2)
            keys.insert(pieces[i]);
        std::vector<std::string> missing;
        for (const std::string& key : *reference) {
            if (!keys.count(key))
                missing.push_back(key);
        }
        if (!missing.empty()) {
            return "it lacks " + std::to_string(missing.size()) + " of the " +
                   std::to_string(reference->size()) + " keys, among them \"" + missing.front() + "\"";
        }
    }
    return "";
}

void LanguageSystem::GetAllFromFile(const TextAsset& textAsset) {
    // One line of what was loaded, not the file itself: it is read on every scene load.
    std::vector<std::string> pieces = SplitIntoPieces(textAsset.text);
    Log::Write("Language file loaded, translations: " + std::to_string(pieces.size() / 2));
    std::vector<std::string> keys, translations;
    // The final line break leaves an empty piece that counts as a key: two pairs make five pieces,
    // so three keys and two translations. The store can therefore get one key more than
    // translations.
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
    // Detection writes its choice to the preferences, so the language is read again afterwards. In
    // a scene without a detector it stays as it was, and an empty one becomes the default below.
    if (prefs.ReadInt(saved::kFirstTimeLanguageDetecting) == 0) {
        if (LanguageAutoDetect* detect = GetScene()->Find<LanguageAutoDetect>(true))
            detect->TryToDetectLanguage();
        language = prefs.ReadString(saved::kLanguage);
    }
    std::string target = language.empty() ? Languages::kDefault : language;
    const TextAsset* chosen = nullptr;
    const TextAsset* english = nullptr;
    // The first file of a code is kept. Both pointers point into AllLangs, so the list must not
    // change while they are in use.
    for (const TextAsset& file : AllLangs) {
        std::string code = Languages::CodeOf(file.name);
        if (code == target && !chosen)
            chosen = &file;
        if (code == "en" && !english)
            english = &file;
    }
    // A scene without language files keeps what the store has.
    if (AllLangs.empty())
        return;
    // English is checked without a reference because it is the reference. When it is unusable
    // itself, the chosen file is judged only by its own form, with no key list to compare.
    std::string englishProblem = english ? Problem(english->text, nullptr) : "it is missing";
    std::vector<std::string> englishKeys;
    if (english && englishProblem.empty())
        englishKeys = KeysOf(SplitIntoPieces(english->text));
    std::string problem;
    if (!chosen)
        problem = "it is missing";
    else if (chosen == english)
        problem = englishProblem;
    else
        problem = Problem(chosen->text, englishProblem.empty() ? &englishKeys : nullptr);
    // A missing file still needs a name for the messages, so it is put together from the prefix
    // and the wanted code.
    std::string fileName = chosen ? chosen->name : Languages::kFilePrefix + target;
    ThatLanguage* store = ThatLanguage::InScene(*GetScene());
    if (!english && (!store || store->FirstTimeTold("no English")))
        Log::Write("Language: there is no English file (lan_en): no language can fall back on it");

    // No problem also means there is a chosen file, since a missing one was given a problem above.
    // The empty notice clears one left by an earlier load.
    if (problem.empty()) {
        GetAllFromFile(*chosen);
        if (store)
            store->SetFallbackNotice("");
        return;
    }
    if (chosen != english && english && englishProblem.empty()) {
        // The problem is part of what is remembered, so the same file failing in another way is
        // logged again.
        if (!store || store->FirstTimeTold(fileName + problem)) {
            Log::Write(chosen ? "Language: " + fileName + " cannot be used (" + problem +
                                    "); the game shows English"
                              : "Language: no language file for \"" + target + "\"; the game shows English");
        }
        // English must be loaded before the notice is looked up, as the notice's words come from
        // the texts just loaded. The built-in sentence is for an English file without that key.
        GetAllFromFile(*english);
        if (store) {
            std::string notice = store->FindTranslateByKey(kFallbackNoticeKey);
            if (notice.empty())
                notice = "The texts of {0} could not be read: the game shows English.";
            if (std::size_t at = notice.find("{0}"); at != std::string::npos)
                notice.replace(at, 3, fileName);
            store->SetFallbackNotice(notice);
        }
        return;
    }
    // Nothing better to show: a broken file still gives what it can.
    if (!store || store->FirstTimeTold(fileName + problem + "no English")) {
        Log::Write("Language: " + fileName + " cannot be used (" + problem +
                   ") and English cannot stand in (" + englishProblem + "); its texts are shown as they are");
    }
    // Comes here when English itself is broken, or when neither the chosen file nor English can be
    // used. Without a chosen file nothing is loaded and the store keeps its texts.
    if (chosen)
        GetAllFromFile(*chosen);
    if (store)
        store->SetFallbackNotice(chosen ? "" : "The language files could not be read.");
}

// The choice is stored before the reload because SetUpAllLangFiles reads it from the preferences.
// `lang` is not checked here; a code without a file is dealt with there by the fallback.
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
