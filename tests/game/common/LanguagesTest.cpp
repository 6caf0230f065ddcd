/*
 * Checks how language codes are gathered from file names, how a device's language name selects one
 * of them, and that a Python script reports the same codes and fallbacks. The first test works on
 * a temporary folder it fills itself; the last reads the real content folder through both the
 * script and the game code and compares the answers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/common/Languages.h"
#include "platform/assets/TextFiles.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

TEST(LanguagesTest, TheLanguagesAreTheLanguageFilesOfTheContent) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("duelhall-languages-" + std::to_string(::getpid()));
    fs::create_directories(dir / "lan_xx");  // a folder is no language file
    for (const char* name : {"lan_ru", "lan_en", "lan_de.txt", "lan_en.txt", "levels.json", "plan_fr"})
        std::ofstream(dir / name) << "k\nv\n";
    // lan_en and lan_en.txt give a single "en", plan_fr fails because lan_ must start the name,
    // and the codes come out sorted, not in the order written.
    EXPECT_EQ(Languages::Codes(TextFiles(dir)), (std::vector<std::string>{"de", "en", "ru"}));
    fs::remove_all(dir);
    EXPECT_TRUE(Languages::Codes(TextFiles(dir)).empty()) << "a missing folder has no languages";
}

TEST(LanguagesTest, AFirstStartPicksTheDevicesLanguageWhenThereIsAFileForIt) {
    // "Unknown" and "None" have separate fallbacks: with the same three codes, the first gives
    // kDefault and the second kWithoutDeviceLanguage.
    struct Case {
        const char* device;
        std::vector<std::string> codes;
        const char* picked;
    } cases[] = {
        {"English", {"en", "ru"}, "en"},
        {"Russian", {"en", "ru"}, "ru"},
        {"German", {"en", "ru"}, Languages::kDefault},
        {"German", {"de", "en", "ru"}, "de"},
        {"Unknown", {"de", "en", "ru"}, Languages::kDefault},
        {"None", {"de", "en", "ru"}, Languages::kWithoutDeviceLanguage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Languages::ForDevice(c.device, c.codes), c.picked)
            << c.device << " with " << c.codes.size();
}

// What is built around the game (the browser page) reads the languages and their rules from
// scripts/content-languages.py, which must say what the game does.
TEST(LanguagesTest, TheScriptForThePageListsWhatTheGameFinds) {
    const fs::path content = DUELHALL_SOURCE_CONTENT_DIR;
    const fs::path script = content.parent_path() / "scripts" / "content-languages.py";
    std::string out;
    if (FILE* pipe = ::popen(("python3 '" + script.string() + "' '" + content.string() + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        // The output is read to its end before closing, so the script is not cut off while
        // writing; a nonzero status means it failed.
        EXPECT_EQ(::pclose(pipe), 0);
    }
    // With exceptions off, bad or empty output becomes a discarded value, which the next check
    // reports together with the text.
    nlohmann::json said = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(said.is_object()) << out;
    EXPECT_EQ(said["languages"].get<std::vector<std::string>>(), Languages::Codes(TextFiles(content)));
    EXPECT_EQ(said["default"], Languages::kDefault);
    EXPECT_EQ(said["withoutDeviceLanguage"], Languages::kWithoutDeviceLanguage);
}

}  // namespace
}  // namespace dh
