// The game grown the ways its players would most like, by content alone: a copy of the content
// with one more ordinary fighter (a level's fourth opponent), one more secret fighter and one more
// language. The loaders take it without a warning and the screens show all of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/RadialLayout.h"
#include "game/common/Fighter.h"
#include "game/common/Languages.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "game/support/FlowTestWorld.h"
#include "platform/assets/TextFiles.h"
#include "platform/automation/OverflowReport.h"
#include "platform/core/Object.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/MainMenu.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"
#include "scenes/content/SecretsLoader.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/levels/LevelsLoader.h"

namespace dh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The content folder copied, then grown as a designer would grow it: by names and places the
// content does not use yet, whatever it holds by then.
struct GrownContent {
    fs::path root = fs::temp_directory_path() / ("duelhall-grown-" + std::to_string(::getpid()));
    fs::path dir = root / "content";
    std::string fighter;    // the new ordinary fighter's stem
    std::string secret;     // the new secret fighter's stem, "" when the secrets screen is full
    std::size_t level = 0;  // the level that takes the new fighter as its fourth
    int levelsBefore = 0;   // the characters on every level before the grown one
    std::string language;   // the new language's code

    GrownContent() {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(DUELHALL_SOURCE_CONTENT_DIR, dir, fs::copy_options::recursive);
        fs::path art = dir / "art" / "characters";
        json characters = json::parse(ReadAll(dir / "characters.json"));
        std::set<std::string> names;
        const json* lastOrdinary = nullptr;
        const json* lastSecret = nullptr;
        for (const json& c : characters["characters"]) {
            names.insert(c["name"].get<std::string>());
            (c.value("secret", false) ? lastSecret : lastOrdinary) = &c;
        }
        auto freeName = [&names] {
            for (int n = 21;; ++n) {
                std::string name = "char" + std::to_string(n);
                if (names.insert(name).second)
                    return name;
            }
        };
        json secrets = json::parse(ReadAll(dir / "secrets.json"));
        // The new fighters borrow the looks and stats of the last of their kind.
        std::vector<std::pair<json, std::string>> added;
        fighter = freeName();
        added.push_back({*lastOrdinary, fighter});
        if (secrets["secrets"].size() < std::size_t(SecretsLoader::MostSecrets)) {
            secret = freeName();
            added.push_back({*lastSecret, secret});
        }
        for (auto& [entry, name] : added) {
            for (const char* part : {"_body.svg", "_icon.svg"})
                fs::copy_file(art / (entry["name"].get<std::string>() + part), art / (name + part));
            entry["name"] = name;
            // Appended: the list's order is the players' avatar numbers.
            characters["characters"].push_back(entry);
        }
        WriteAll(dir / "characters.json", characters.dump(2));

        json levels = json::parse(ReadAll(dir / "levels.json"));
        while (level < levels["levels"].size() &&
               levels["levels"][level]["characters"].size() >= std::size_t(LevelsLoader::MostCharacters))
            ++level;
        levels["levels"][level]["characters"].push_back(fighter + "_player");
        WriteAll(dir / "levels.json", levels.dump(2));

        std::string lines = "\n" + fighter + "_player_name\nNewcomer";
        if (!secret.empty()) {
            json entry = secrets["secrets"].back();
            entry["character"] = secret + "_player";
            entry["needed"] = 300;
            entry["accent"] = "#2ec4b6";
            entry["text"] = "6_secret_" + secret + "_text";
            entry["progress"] = "6_secret_" + secret + "_progress";
            secrets["secrets"].push_back(entry);
            WriteAll(dir / "secrets.json", secrets.dump(2));
            lines += "\n" + secret + "_player_name\nWarden\n6_secret_" + secret +
                     "_text\nFight 300 battles\n6_secret_" + secret + "_progress\n{0} / {1} battles";
        }
        secrets_ = secrets["secrets"].size();

        // A language the content lacks: the default's words but for the play button.
        const std::vector<std::string> codes = Languages::Codes(TextFiles(dir));
        for (const char* code : {"de", "fr", "es", "it", "pt", "nl", "pl", "sv"}) {
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
                language = code;
                break;
            }
        }
        std::string words = ReadAll(dir / (std::string(Languages::kFilePrefix) + Languages::kDefault));
        const std::string play = "\n1_main_play_button\n";
        std::size_t at = words.find(play) + play.size();
        words.replace(at, words.find('\n', at) - at, "PLAY-" + language);
        WriteAll(dir / (Languages::kFilePrefix + language), words);
        lines += "\n" + LanguageLabelKey(language) + "\nLanguage " + language;
        for (const std::string& code : Languages::Codes(TextFiles(dir))) {
            std::string text = ReadAll(dir / (Languages::kFilePrefix + code));
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            WriteAll(dir / (Languages::kFilePrefix + code), text + lines);
        }
    }
    ~GrownContent() { fs::remove_all(root); }
    std::size_t Secrets() const { return secrets_; }

private:
    std::size_t secrets_ = 0;
};

std::vector<std::string> OutOfRoom(Scene& scene) {
    std::vector<std::string> lines;
    for (const dh::OutOfRoom& o : OverflowReport::FindOutOfRoom(scene))
        lines.push_back(OverflowReport::Line(o));
    return lines;
}

std::string Number(std::size_t n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

TEST(GrownContentTest, AFighterALevelOfFourASecretAndALanguageAreContentOnly) {
    GrownContent grown;
    test::FlowTestWorld world;
    TextFiles files(grown.dir);
    world.rt.SetTexts(&files);
    world.rt.SetSystemLanguage(DeviceLanguage::FromCode(grown.language));
    RegisterGameScenes(world.rt.Scenes());

    const GameContent& content = GameContent::Get();
    EXPECT_TRUE(content.Warnings().empty()) << content.Warnings().front();
    EXPECT_TRUE(LevelsContent::Get().Warnings().empty()) << LevelsContent::Get().Warnings().front();
    ASSERT_EQ(content.Secrets().size(), grown.Secrets());

    // A device of the new language starts in it, and the menu offers it.
    Scene& menu = world.Open("MainMenu");
    world.Advance(0.5);
    EXPECT_EQ(world.prefs.ReadString("_language"), grown.language);
    EXPECT_EQ(menu.FindObject("PlayButton")->GetInChildren<Text>()->PlainText(), "PLAY-" + grown.language);
    Object* button = menu.FindObject(LanguageButtonName(grown.language));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetInChildren<Text>()->PlainText(), "Language " + grown.language);
    EXPECT_EQ(OutOfRoom(menu), std::vector<std::string>{});

    // Every fighter is opened (after the first start's wipe), so that every level opens its window.
    for (const Object* player : content.PlayerTemplates())
        world.prefs.WriteInt(player->Get<PlayerFighter>()->CharacterKeyCode, 4);

    // The level window shows all four characters of the grown level on its arc, and a level of
    // three leaves the fourth icon off it.
    Scene& map = world.Open("LevelMap");
    world.Advance(0.5);
    LevelsProgressSystem& progress = *map.Find<LevelsProgressSystem>();
    ASSERT_NE(progress.LevelWindowEnemiesArc, nullptr);
    const std::vector<LevelDefinition>& levels = LevelsContent::Get().Levels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        ASSERT_TRUE(map.FindObject("Level" + std::to_string(i + 1))->Get<Button>()->Press());
        world.Advance(0.5);
        EXPECT_EQ(std::size_t(progress.LevelWindowEnemiesArc->GetObject().ChildCount()),
                  levels[i].characters.size())
            << levels[i].id;
        EXPECT_EQ(OutOfRoom(map), std::vector<std::string>{}) << levels[i].id;
        progress.CloseLevelWindow();
        world.Advance(1);
    }
    EXPECT_EQ(levels[grown.level].characters.size(), std::size_t(LevelsLoader::MostCharacters));

    // The new secret fighter has its column and opens by its feat.
    if (!grown.secret.empty()) {
        world.prefs.WriteInt(grown.secret + "_player", 0);
        world.prefs.WriteInt("_allBattlesCount", 300);
        Scene& secrets = world.Open("SecretsScene");
        world.Advance(0.5);
        EXPECT_NE(secrets.FindObject("Char" + Number(grown.Secrets()) + "LevelImage"), nullptr);
        EXPECT_EQ(secrets.Find<SecretCharsOpenSystem>()->Secrets.size(), grown.Secrets());
        EXPECT_EQ(world.prefs.ReadInt(grown.secret + "_player"), 4);
        EXPECT_EQ(OutOfRoom(secrets), std::vector<std::string>{});
    }

    // The collection shows the new fighters' cards.
    Scene& collection = world.Open("CharactersScene");
    world.Advance(0.5);
    EXPECT_NE(collection.FindObject("Card_" + grown.fighter + "_player"), nullptr);
    if (!grown.secret.empty())
        EXPECT_NE(collection.FindObject("Card_" + grown.secret + "_player"), nullptr);
}

// More language files than the main menu has buttons for: the loader keeps as many as fit, in
// code order, and names each one it leaves out with its file.
TEST(GrownContentTest, LanguagesBeyondTheMenusRoomAreRefusedWithTheirFile) {
    GrownContent grown;
    std::vector<std::string> codes = Languages::Codes(TextFiles(grown.dir));
    const std::string words =
        ReadAll(grown.dir / (std::string(Languages::kFilePrefix) + Languages::kDefault));
    for (char c = 'a'; int(codes.size()) <= MainMenuLanguageRoom; ++c) {
        std::string code = std::string("z") + c;
        WriteAll(grown.dir / (Languages::kFilePrefix + code), words);
        codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    test::FlowTestWorld world;
    TextFiles files(grown.dir);
    world.rt.SetTexts(&files);
    RegisterGameScenes(world.rt.Scenes());
    const GameContent& content = GameContent::Get();
    EXPECT_EQ(content.Languages(),
              std::vector<std::string>(codes.begin(), codes.begin() + MainMenuLanguageRoom));
    std::vector<std::string> refused;
    for (const std::string& warning : content.Warnings()) {
        if (warning.find("the main menu has room for") != std::string::npos)
            refused.push_back(warning.substr(0, warning.find(':')));
    }
    std::vector<std::string> left;
    for (std::size_t i = MainMenuLanguageRoom; i < codes.size(); ++i)
        left.push_back(Languages::kFilePrefix + codes[i]);
    EXPECT_EQ(refused, left);
    Scene& menu = world.Open("MainMenu");
    world.Advance(0.5);
    EXPECT_EQ(menu.FindObject("LanguageButtons")->ChildCount(), MainMenuLanguageRoom);
    EXPECT_EQ(OutOfRoom(menu), std::vector<std::string>{});
}

}  // namespace
}  // namespace dh
