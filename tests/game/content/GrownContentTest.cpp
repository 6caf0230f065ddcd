// The game grown the ways its players would most like, by content alone: a copy of the content
// with a 22nd ordinary fighter, a level of four opponents, a fourth secret fighter and a third
// language. The loaders take it without a warning and the screens show all of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/RadialLayout.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "game/support/FlowTestWorld.h"
#include "platform/assets/TextFiles.h"
#include "platform/automation/OverflowReport.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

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

// The content folder copied, then grown as a designer would grow it.
struct GrownContent {
    fs::path root = fs::temp_directory_path() / ("duelhall-grown-" + std::to_string(::getpid()));
    fs::path dir = root / "content";

    GrownContent() {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(DUELHALL_SOURCE_CONTENT_DIR, dir, fs::copy_options::recursive);
        fs::path art = dir / "art" / "characters";
        json characters = json::parse(ReadAll(dir / "characters.json"));
        json ordinary = characters["characters"][20];  // char20: the new ones borrow its looks
        json secret = characters["characters"][23];    // char33
        for (const char* part : {"_body.svg", "_icon.svg"}) {
            fs::copy_file(art / (ordinary["name"].get<std::string>() + part),
                          art / (std::string("char21") + part));
            fs::copy_file(art / (secret["name"].get<std::string>() + part),
                          art / (std::string("char34") + part));
        }
        ordinary["name"] = "char21";
        secret["name"] = "char34";
        // Appended: the list's order is the players' avatar numbers.
        characters["characters"].push_back(ordinary);
        characters["characters"].push_back(secret);
        WriteAll(dir / "characters.json", characters.dump(2));

        json levels = json::parse(ReadAll(dir / "levels.json"));
        levels["levels"][0]["characters"].push_back("char21_player");
        WriteAll(dir / "levels.json", levels.dump(2));

        json secrets = json::parse(ReadAll(dir / "secrets.json"));
        json fourth = secrets["secrets"].back();
        fourth["character"] = "char34_player";
        fourth["needed"] = 300;
        fourth["accent"] = "#2ec4b6";
        fourth["text"] = "6_secret_char04_text";
        fourth["progress"] = "6_secret_char04_progress";
        secrets["secrets"].push_back(fourth);
        WriteAll(dir / "secrets.json", secrets.dump(2));

        // German: the English words but for the play button, and the new lines in every file.
        std::string german = ReadAll(dir / "lan_en");
        german.replace(german.find("\n1_main_play_button\nPLAY"), 24, "\n1_main_play_button\nSPIELEN");
        WriteAll(dir / "lan_de", german);
        for (const char* file : {"lan_de", "lan_en", "lan_ru"}) {
            std::string text = ReadAll(dir / file);
            if (!text.empty() && text.back() != '\n')
                text += '\n';
            WriteAll(dir / file, text +
                                     "1_main_language_de\nDeutsch\nchar21_player_name\nNewcomer\n"
                                     "char34_player_name\nWarden\n6_secret_char04_text\nFight 300 battles\n"
                                     "6_secret_char04_progress\n{0} / {1} battles");
        }
    }
    ~GrownContent() { fs::remove_all(root); }
};

std::vector<std::string> OutOfRoom(Scene& scene) {
    std::vector<std::string> lines;
    for (const dh::OutOfRoom& o : OverflowReport::FindOutOfRoom(scene))
        lines.push_back(OverflowReport::Line(o));
    return lines;
}

TEST(GrownContentTest, AFighterALevelOfFourASecretAndALanguageAreContentOnly) {
    GrownContent grown;
    test::FlowTestWorld world;
    TextFiles files(grown.dir);
    world.rt.SetTexts(&files);
    world.rt.SetSystemLanguage("German");
    RegisterGameScenes(world.rt.Scenes());

    const GameContent& content = GameContent::Get();
    EXPECT_TRUE(content.Warnings().empty()) << content.Warnings().front();
    EXPECT_TRUE(LevelsContent::Get().Warnings().empty()) << LevelsContent::Get().Warnings().front();
    EXPECT_EQ(content.EnemyTemplates().size(), 22u);
    EXPECT_EQ(content.Secrets().size(), 4u);

    // A German device starts in German, and the menu offers the third language.
    Scene& menu = world.Open("MainMenu");
    world.Advance(0.5);
    EXPECT_EQ(world.prefs.ReadString("_language"), "de");
    EXPECT_EQ(menu.FindObject("PlayButton")->GetInChildren<Text>()->PlainText(), "SPIELEN");
    ASSERT_NE(menu.FindObject("LanguageDeButton"), nullptr);
    EXPECT_EQ(menu.FindObject("LanguageDeButton")->GetInChildren<Text>()->PlainText(), "Deutsch");
    EXPECT_EQ(OutOfRoom(menu), std::vector<std::string>{});
    ASSERT_TRUE(menu.FindObject("LanguageEnButton")->Get<Button>()->Press());
    ASSERT_GE(world.RunUntil([&] { return world.prefs.ReadString("_language") == "en"; }, 3), 0);
    world.Advance(1);
    EXPECT_EQ(world.Active().FindObject("PlayButton")->GetInChildren<Text>()->PlainText(), "PLAY");

    // The level window shows all four opponents of the first level on its arc. The new fighter's
    // card opens the second level.
    world.prefs.WriteInt("char21_player", 4);
    Scene& map = world.Open("LevelMap");
    world.Advance(0.5);
    ASSERT_TRUE(map.FindObject("Level1")->Get<Button>()->Press());
    world.Advance(0.5);
    LevelsProgressSystem& progress = *map.Find<LevelsProgressSystem>();
    ASSERT_NE(progress.LevelWindowEnemiesArc, nullptr);
    EXPECT_EQ(progress.LevelWindowEnemiesArc->GetObject().ChildCount(), 4);
    EXPECT_EQ(OutOfRoom(map), std::vector<std::string>{});
    // A level of three leaves the fourth icon off the arc.
    progress.CloseLevelWindow();
    world.Advance(1);
    ASSERT_TRUE(map.FindObject("Level2")->Get<Button>()->Press());
    world.Advance(0.5);
    EXPECT_EQ(progress.LevelWindowEnemiesArc->GetObject().ChildCount(), 3);

    // The fourth secret fighter has its column and opens by its feat.
    world.prefs.WriteInt("_allBattlesCount", 300);
    Scene& secrets = world.Open("SecretsScene");
    world.Advance(0.5);
    EXPECT_NE(secrets.FindObject("Char04LevelImage"), nullptr);
    EXPECT_EQ(secrets.Find<SecretCharsOpenSystem>()->Secrets.size(), 4u);
    EXPECT_EQ(world.prefs.ReadInt("char34_player"), 4);
    EXPECT_EQ(OutOfRoom(secrets), std::vector<std::string>{});

    // The collection shows the new fighter's card.
    Scene& collection = world.Open("CharactersScene");
    world.Advance(0.5);
    EXPECT_NE(collection.FindObject("Card_char21_player"), nullptr);
    EXPECT_NE(collection.FindObject("Card_char34_player"), nullptr);
}

}  // namespace
}  // namespace dh
