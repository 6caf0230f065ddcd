/*
 * Checks the game's language files against one another and against the keys the program looks up.
 * Each test lists the files through Languages::Codes, reads them from the source content folder
 * and cuts them into keys and translations with LanguageSystem::SplitIntoPieces. The wanted keys
 * are gathered by running regular expressions over the .cpp and .h files and by reading two JSON
 * files, so a new literal lookup is covered without touching the tests. The characters' names are
 * checked apart, from the templates in GameContent.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/PlayerController.h"
#include "game/common/Languages.h"
#include "game/localisation/LanguageSystem.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Runtime.h"
#include "scenes/MainMenu.h"
#include "scenes/content/GameContent.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

// The source scan starts from this folder's parent, so "game" and "scenes" have to lie beside the
// content folder.
const fs::path kContent = DUELHALL_SOURCE_CONTENT_DIR;

// The content's language files, "lan_<code>" each.
std::vector<std::string> LanguageFileNames() {
    std::vector<std::string> names;
    for (const std::string& code : Languages::Codes(TextFiles(kContent)))
        names.push_back(Languages::kFilePrefix + code);
    return names;
}

// Parallel lists: translations[i] belongs to keys[i]. For a file that ends on a key line, keys is
// one longer than translations.
struct LanguageFile {
    std::vector<std::string> keys;
    std::vector<std::string> translations;
};

// Pieces alternate, keys at even indexes and translations at odd ones: "hello\nHello\nbye\nBye"
// gives the keys hello, bye and the translations Hello, Bye. An unreadable file fails the test
// here, yet parsing goes on with empty text instead of throwing.
LanguageFile Parse(const std::string& name) {
    TextFiles files(kContent);
    std::optional<std::string> text = files.Read(name);
    EXPECT_TRUE(text.has_value()) << name;
    LanguageFile file;
    std::vector<std::string> pieces = LanguageSystem::SplitIntoPieces(text.value_or(""));
    for (std::size_t i = 0; i < pieces.size(); ++i)
        (i % 2 == 0 ? file.keys : file.translations).push_back(pieces[i]);
    return file;
}

// Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every key the code and the scenes look up: literal lookups, translated widgets, the numbered
// or "global_" keys the screens are authored with, the names of the levels, the secret feats'
// words and the language buttons' labels.
std::set<std::string> KeysUsedInSources() {
    // Each pattern has exactly one capturing group, the key itself, because the loop below reads
    // group 1. The first two need the literal right inside the parentheses, so a key passed
    // through a variable is not seen by them.
    const std::regex patterns[] = {
        std::regex(R"re(FindTranslateByKey\(\s*"([^"]*)"\s*\))re"),
        std::regex(R"re(TranslateMe>\(\s*"([^"]*)"\s*\))re"),
        std::regex(R"re(keyWord\s*=\s*"([^"]*)")re"),
        std::regex(R"re(TranslationKeyCode\s*=\s*"([^"]*)")re"),
        std::regex(R"re("((?:[0-9]+|global)_[a-z0-9_]+)")re"),
    };
    std::set<std::string> keys;
    fs::path root = kContent.parent_path();
    for (const char* folder : {"game", "scenes"}) {
        // The iterator throws when the folder does not exist, so a wrong root fails the test
        // rather than leaving the set short.
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::string source = ReadAll(entry.path());
            for (const std::regex& pattern : patterns) {
                for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it) {
                    // A key's beginning that the code completes (a language's label) is no key.
                    if (std::string key = (*it)[1].str(); key.back() != '_')
                        keys.insert(key);
                }
            }
        }
    }
    // Level names come from the level file.
    if (fs::exists(kContent / "levels.json")) {
        // With exceptions turned off, malformed JSON gives a discarded value that is no object,
        // and the file adds no keys. A missing "levels" entry reads as null and fails the array
        // check.
        nlohmann::json levels = nlohmann::json::parse(ReadAll(kContent / "levels.json"), nullptr, false);
        if (levels.is_object() && levels["levels"].is_array()) {
            for (const nlohmann::json& level : levels["levels"]) {
                if (level.contains("name") && level["name"].is_string())
                    keys.insert(level["name"].get<std::string>());
            }
        }
    }
    // The secret characters' feats and progress come from the secrets file.
    if (fs::exists(kContent / "secrets.json")) {
        nlohmann::json secrets = nlohmann::json::parse(ReadAll(kContent / "secrets.json"), nullptr, false);
        if (secrets.is_object() && secrets["secrets"].is_array()) {
            for (const nlohmann::json& secret : secrets["secrets"]) {
                for (const char* field : {"text", "progress"}) {
                    // Both fields are optional: one that is absent or not a string is passed over.
                    if (secret.contains(field) && secret[field].is_string())
                        keys.insert(secret[field].get<std::string>());
                }
            }
        }
    }
    // Each language file's button on the main menu.
    for (const std::string& code : Languages::Codes(TextFiles(kContent)))
        keys.insert(LanguageLabelKey(code));
    return keys;
}

TEST(LanguageFilesContentTest, EveryFileParsesIntoPairsWithTheSameKeysInTheSameOrder) {
    const std::vector<std::string> names = LanguageFileNames();
    // This has to stop the test, because names.front() below needs at least one name.
    ASSERT_FALSE(names.empty());
    // The default language is there, and the main menu has a button for every language.
    EXPECT_TRUE(
        std::count(names.begin(), names.end(), std::string(Languages::kFilePrefix) + Languages::kDefault));
    EXPECT_LE(int(names.size()), MainMenuLanguageRoom);
    // The first file is the reference for the rest. Whole vectors are compared, so a key that
    // merely moved to another place fails too.
    const LanguageFile first = Parse(names.front());
    for (const std::string& name : names) {
        LanguageFile file = Parse(name);
        EXPECT_EQ(file.keys.size(), file.translations.size()) << name << " ends on a key line";
        EXPECT_EQ(file.keys, first.keys) << name << " against " << names.front();
        std::set<std::string> seen;
        for (const std::string& key : file.keys) {
            EXPECT_FALSE(key.empty()) << name << ": a blank line shifts every pair after it";
            EXPECT_TRUE(seen.insert(key).second) << name << ": duplicated key " << key;
        }
        // Runs over translations, never the longer list, so keys[i] exists even when the file ends
        // on a key line.
        for (std::size_t i = 0; i < file.translations.size(); ++i)
            EXPECT_FALSE(file.translations[i].empty()) << name << ": " << file.keys[i];
    }
}

TEST(LanguageFilesContentTest, EveryKeyTheGameLooksUpIsInEveryFile) {
    // A scan that found too little would let the loop below pass with hardly anything checked,
    // hence the two sample keys first. Extra keys in a file are no failure here.
    std::set<std::string> used = KeysUsedInSources();
    // The panel's caption and a translated label of the main menu: the scan sees both kinds.
    for (const char* key : {"global_xp_bar_text", "1_main_play_button"})
        EXPECT_TRUE(used.count(key)) << "the scan misses " << key;
    for (const std::string& name : LanguageFileNames()) {
        LanguageFile file = Parse(name);
        std::set<std::string> held(file.keys.begin(), file.keys.end());
        for (const std::string& key : used)
            EXPECT_TRUE(held.count(key)) << name << " lacks " << key;
    }
}

TEST(LanguageFilesContentTest, EveryCharacterHasItsNameInEveryFile) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    // Without any templates the loops below would pass having checked nothing.
    ASSERT_FALSE(content.PlayerTemplates().empty());
    for (const std::string& name : LanguageFileNames()) {
        LanguageFile file = Parse(name);
        std::set<std::string> held(file.keys.begin(), file.keys.end());
        for (const Object* character : content.PlayerTemplates()) {
            std::string key = character->Get<PlayerController>()->CharacterKeyCode + "_name";
            EXPECT_TRUE(held.count(key)) << name << " lacks " << key;
        }
    }
}

}  // namespace
}  // namespace dh
