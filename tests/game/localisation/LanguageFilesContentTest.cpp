/*
 * Checks the two real language files against each other and against the keys that the program asks
 * for. Parse reads a file through the game's own splitting, so the tests see the same pairs as the
 * game. KeysUsedInSources gathers keys by searching the source text, and adds the level names from
 * the level file. The comparison runs one way: a used key missing from a file fails, an unused key
 * in both files doesn't.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/PlayerController.h"
#include "game/localisation/LanguageSystem.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Runtime.h"
#include "scenes/content/GameContent.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

// The content folder in the source tree; its parent must hold the folders "game" and "scenes",
// which the key scan walks through.
const fs::path kContent = DUELHALL_SOURCE_CONTENT_DIR;

struct LanguageFile {
    std::vector<std::string> keys;
    std::vector<std::string> translations;
};

// Pieces at even positions are keys and those at odd positions translations. An unreadable file
// fails the test but parsing goes on with an empty text, so callers still get a result.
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

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every key the code and the scenes look up: literal lookups, translated widgets, the numbered
// or "global_" keys the screens are authored with, and the names of the levels.
std::set<std::string> KeysUsedInSources() {
    // In each pattern the first group is the key itself. The raw strings need the delimiter "re"
    // because the patterns contain a closing bracket followed by a quote, which would end a plain
    // raw string. The last pattern takes any quoted word of the numbered or global form, such as
    // "1_main_play_button", wherever it stands, so a string of that shape counts as a used key
    // even if it is never looked up.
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
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::string source = ReadAll(entry.path());
            for (const std::regex& pattern : patterns) {
                for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it)
                    keys.insert((*it)[1].str());
            }
        }
    }
    // Level names come from the level file.
    if (fs::exists(kContent / "levels.json")) {
        // The last argument turns exceptions off: broken JSON gives a value that is no object, and
        // then no level names are added.
        nlohmann::json levels = nlohmann::json::parse(ReadAll(kContent / "levels.json"), nullptr, false);
        // On an object without "levels", the square brackets create a null entry, which fails the
        // array check.
        if (levels.is_object() && levels["levels"].is_array()) {
            for (const nlohmann::json& level : levels["levels"]) {
                if (level.contains("name") && level["name"].is_string())
                    keys.insert(level["name"].get<std::string>());
            }
        }
    }
    return keys;
}

TEST(LanguageFilesContentTest, BothFilesParseIntoPairsWithTheSameKeysInTheSameOrder) {
    LanguageFile en = Parse("lan_en");
    LanguageFile ru = Parse("lan_ru");
    EXPECT_EQ(en.keys.size(), en.translations.size()) << "lan_en ends on a key line";
    EXPECT_EQ(ru.keys.size(), ru.translations.size()) << "lan_ru ends on a key line";
    // Order counts as well, so the two files can be compared line by line.
    EXPECT_EQ(en.keys, ru.keys);
    std::set<std::string> seen;
    for (const std::string& key : en.keys) {
        EXPECT_FALSE(key.empty()) << "a blank line shifts every pair after it";
        EXPECT_TRUE(seen.insert(key).second) << "duplicated key " << key;
    }
    // Bounded by both lists, since the size checks above don't stop the test when they fail.
    for (std::size_t i = 0; i < en.translations.size() && i < ru.translations.size(); ++i) {
        EXPECT_FALSE(en.translations[i].empty()) << en.keys[i];
        EXPECT_FALSE(ru.translations[i].empty()) << ru.keys[i];
    }
}

TEST(LanguageFilesContentTest, EveryKeyTheGameLooksUpIsInBothFiles) {
    std::set<std::string> used = KeysUsedInSources();
    // The panel's caption and a translated label of the main menu: the scan sees both kinds.
    for (const char* key : {"global_xp_bar_text", "1_main_play_button"})
        EXPECT_TRUE(used.count(key)) << "the scan misses " << key;
    for (const char* name : {"lan_en", "lan_ru"}) {
        LanguageFile file = Parse(name);
        std::set<std::string> held(file.keys.begin(), file.keys.end());
        for (const std::string& key : used)
            EXPECT_TRUE(held.count(key)) << name << " lacks " << key;
    }
}

TEST(LanguageFilesContentTest, EveryCharacterHasItsNameInBothFiles) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    // Without any template the loops below would check nothing and pass.
    ASSERT_FALSE(content.PlayerTemplates().empty());
    for (const char* name : {"lan_en", "lan_ru"}) {
        LanguageFile file = Parse(name);
        std::set<std::string> held(file.keys.begin(), file.keys.end());
        for (const Object* character : content.PlayerTemplates()) {
            // These keys are joined from two parts while the game runs, so the search for quoted
            // keys can't find them as a whole; this test covers them instead.
            std::string key = character->Get<PlayerController>()->CharacterKeyCode + "_name";
            EXPECT_TRUE(held.count(key)) << name << " lacks " << key;
        }
    }
}

}  // namespace
}  // namespace dh
