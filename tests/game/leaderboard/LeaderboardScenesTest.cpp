// The two screens as the game builds them from its content, and where their requests go when
// the run names no server.
#include <gtest/gtest.h>

#include "game/leaderboard/LBSceneFill.h"
#include "game/leaderboard/LBServerAddress.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/FakeHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Utf8.h"
#include "scenes/LeaderboardScene.h"
#include "scenes/ProfileScene.h"

namespace dh {
namespace {

// Has to equal the address in the shipped content. The fake answers below are registered under it,
// so a changed address there needs the same change here.
const std::string kShippedBase = "https://leaderboard.duelhall.example";

// Both screens built from the real content, with a fake server and a store in memory. The runtime
// is declared last and so is destroyed first, before the store, client and texts it was given
// pointers to.
struct GameScreens {
    MemoryPreferenceStore prefs;
    FakeHttpClient http;
    TextFiles texts{DUELHALL_SOURCE_CONTENT_DIR};
    Runtime rt;
    GameScreens() {
        rt.SetPrefs(&prefs);
        rt.SetHttp(&http);
        rt.SetTexts(&texts);
        // The language is fixed before a scene opens, because most expected texts are the English
        // ones.
        prefs.WriteString("_language", "en");
        prefs.WriteInt("_firstTimeLanguageDetecting", 1);
        // An empty scene is enough, as the tests only check that the player arrives there.
        rt.Scenes().Register("MainMenu", [](Scene&) {});
        rt.Scenes().Register("LeaderboardScene", BuildLeaderboardScene);
        rt.Scenes().Register("ProfileScene", BuildProfileScene);
    }
    // Closes the scenes while the runtime and what it points to still exist.
    ~GameScreens() { rt.Scenes().CloseAll(); }
    Scene& Scene_() { return *rt.Scenes().ActiveScene(); }
    // The path must name an object of the active scene that has a Text, as nothing is checked on
    // the way.
    std::string TextOf(const std::string& path) { return Scene_().FindObject(path)->Get<Text>()->text; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Frame(1.0 / 60);
    }
};

TEST(LeaderboardScenesTest, TheBoardShowsTenRowsAndAsksTheShippedServerWhenNoneIsGiven) {
    GameScreens game;
    game.prefs.WriteString("_id", "17000000001234");
    // Avatar 23 is accepted here, although the small world of LBSceneFillTest ends at 3: the range
    // follows the catalogue in use.
    game.http.SetSuccess(kShippedBase + "/inapp/toplist.php", "1=0=950=Ace\n2=23=10=Zed");
    game.http.SetSuccess(kShippedBase + "/inapp/getrank.php?id=17000000001234", "40=41");
    game.rt.Scenes().OpenNow("LeaderboardScene");
    LBSceneFill* fill = game.Scene_().Find<LBSceneFill>();
    ASSERT_TRUE(fill);
    EXPECT_GE(fill->LBSlots.size(), 10u);
    // Read before a frame has run, so this is the screen as it stands while the answers are out.
    EXPECT_EQ(game.TextOf("LBSlot10/PositionText"), "#-");
    game.Frames(2);

    EXPECT_EQ(game.TextOf("LBSlot1/ProfileNameText"), "Ace");
    EXPECT_EQ(game.TextOf("LBSlot2/PositionText"), "#2");
    // The answer has two lines, so the third row gets no data and its text component keeps the
    // placeholder.
    EXPECT_EQ(game.TextOf("LBSlot3/PositionText"), "#-");
    EXPECT_EQ(game.TextOf("YourProfileLBSlot/PositionText"), "#40");
    EXPECT_EQ(game.TextOf("YourProfileLBSlot/ProfileNameText"), "");
    EXPECT_EQ(game.TextOf("YourProfileLBSlot/NameAddonText"), "(that's you)");
    // Compared with its tags, to show that only the number is green and the word keeps the text's
    // colour.
    EXPECT_EQ(game.TextOf("LBSlot1/CSText"), "<color=#7ecc49>950</color> power");
    EXPECT_EQ(game.TextOf("MainText"),
              "You are <color=#4dac26>#40</color> on the leaderboard\nPlayers in total: "
              "<color=#e66101>#41</color>");
}

// A font where "W" and Cyrillic letters are wide, as in the game's own font.
TextMetrics WideLettersFont() {
    // Widths come from a simple rule, so the fitting tests do not depend on an installed font. At
    // size 24 a "W" is 24 × 0.95 = 22.8 wide and an "a" 13.2; bold adds a tenth.
    TextMetrics m;
    m.measure = [](std::string_view text, bool bold, int size) {
        float width = 0;
        // Steps by whole characters, so a two-byte "Ж" is measured once.
        for (std::size_t i = 0; i < text.size(); i += Utf8::SequenceLength(text, i)) {
            // A byte of 0xC0 or above starts a character of several bytes in UTF-8. Cyrillic
            // letters therefore count as wide, and so does the ellipsis.
            unsigned char c = static_cast<unsigned char>(text[i]);
            width += float(size) * (c == 'W' || c >= 0xC0 ? 0.95f : 0.55f) * (bold ? 1.1f : 1.0f);
        }
        return width;
    };
    m.lineSkip = [](int size) { return float(size) * 1.2f; };
    m.lineHeight = [](int size) { return float(size); };
    return m;
}

TEST(LeaderboardScenesTest, EveryRowFitsItsBoxesByDrawnWidthShrinkingThenCutting) {
    GameScreens game;
    // Set before the scene opens, so that the rows are fitted with the same widths the checks
    // below use.
    game.rt.SetMetrics(WideLettersFont());
    // 32 letters are exactly what the length limit lets through whole, so an ellipsis found later
    // comes from fitting the width. At size 24 this name needs 32 × 22.8 = 729.6, and at 18 still
    // 547.2.
    const std::string wide(32, 'W');
    std::string cyrillic;
    for (int i = 0; i < 32; ++i)
        cyrillic += "Ж";
    game.prefs.WriteString("_id", "5");
    game.prefs.WriteString("_nickName", wide);
    game.http.SetSuccess(kShippedBase + "/inapp/toplist.php",
                         "1234567=0=9876543=" + wide + "\n2345678=1=8765432=" + cyrillic + "\n3=2=10=Ace");
    game.http.SetSuccess(kShippedBase + "/inapp/getrank.php?id=5", "2345678=9876543");
    game.rt.Scenes().OpenNow("LeaderboardScene");
    game.Frames(2);
    // Makes sure the rows hold data, since placeholders would fit their boxes without proving
    // anything.
    ASSERT_EQ(game.TextOf("LBSlot1/PositionText"), "#1234567");

    for (const char* row : {"LBSlot1", "LBSlot2", "LBSlot3", "YourProfileLBSlot"}) {
        for (const char* part : {"PositionText", "ProfileNameText", "CSText"}) {
            std::string path = std::string(row) + "/" + part;
            Object& object = *game.Scene_().FindObject(path);
            const Text& text = *object.Get<Text>();
            Vec2 box;
            // Fills box with the size of the object's rectangle.
            RectTransform::ObjectToCanvas(object, box);
            // Measures the final text again at its final size, instead of relying on what the fill
            // decided.
            EXPECT_TRUE(TextFit::Fits(TextFit::Needed(text, box, WideLettersFont()), box))
                << path << ": " << text.text << " at " << text.fontSize;
            // 18 is the smallest size the fitting may reach. A text still too wide there is cut.
            EXPECT_GE(text.fontSize, 18) << path;
        }
    }
    // Short texts keep the screen's size; the wide names are cut at their end, their start kept.
    EXPECT_EQ(game.TextOf("LBSlot3/ProfileNameText"), "Ace");
    EXPECT_EQ(game.Scene_().FindObject("LBSlot3/ProfileNameText")->Get<Text>()->fontSize, 24);
    for (const char* row : {"LBSlot1", "LBSlot2"}) {
        std::string name = game.TextOf(std::string(row) + "/ProfileNameText");
        EXPECT_NE(name.find("\u2026"), std::string::npos) << name;
        // More than ten characters must survive, so a name cut down to almost nothing does not
        // pass as fitted.
        EXPECT_GT(Utf8::CodePointCount(name), 10u) << name;
    }
    EXPECT_EQ(game.TextOf("LBSlot1/ProfileNameText").rfind("WWWWWWWWWW", 0), 0u);
    EXPECT_EQ(game.TextOf("LBSlot2/ProfileNameText").rfind("ЖЖЖЖЖ", 0), 0u);
    // The own row's name is fitted by itself; the line under it keeps its text and the row's size.
    std::string own = game.TextOf("YourProfileLBSlot/ProfileNameText");
    EXPECT_EQ(own.rfind("WWWWWWWWWW", 0), 0u) << own;
    EXPECT_NE(own.find("\u2026"), std::string::npos) << own;
    const Text& addon = *game.Scene_().FindObject("YourProfileLBSlot/NameAddonText")->Get<Text>();
    EXPECT_EQ(addon.text, "(that's you)");
    EXPECT_EQ(addon.fontSize, 24);
    Vec2 box;
    // The line under the name has a box of its own and must fit it at the full size of 24.
    RectTransform::ObjectToCanvas(addon.GetObject(), box);
    EXPECT_TRUE(TextFit::Fits(TextFit::Needed(addon, box, WideLettersFont()), box));
}

TEST(LeaderboardScenesTest, TheOwnRowShrinksALongNameButNeverTheLineUnderIt) {
    // The line under the name differs in length between the languages, so both are tried.
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        GameScreens game;
        game.prefs.WriteString("_language", language);
        game.rt.SetMetrics(WideLettersFont());
        // Wide, but short enough to fit once shrunk: it is not cut.
        game.prefs.WriteString("_nickName", "WWWWWWWWWWWWWWWWWW");
        game.prefs.WriteString("_id", "5");
        // Only the rank is answered. The own row does not need the top list to be filled.
        game.http.SetSuccess(kShippedBase + "/inapp/getrank.php?id=5", "2=9");
        game.rt.Scenes().OpenNow("LeaderboardScene");
        game.Frames(2);
        const Text& name = *game.Scene_().FindObject("YourProfileLBSlot/ProfileNameText")->Get<Text>();
        const Text& addon = *game.Scene_().FindObject("YourProfileLBSlot/NameAddonText")->Get<Text>();
        EXPECT_EQ(name.text, "WWWWWWWWWWWWWWWWWW");
        // Smaller than 24 with every letter kept: shrinking is tried before cutting.
        EXPECT_LT(name.fontSize, 24);
        EXPECT_EQ(addon.fontSize, 24);
        EXPECT_EQ(addon.text, std::string(language) == "en" ? "(that's you)" : "(это ты)");
    }
}

TEST(LeaderboardScenesTest, BothScreensLeadBackToTheMainMenu) {
    for (const char* screen : {"LeaderboardScene", "ProfileScene"}) {
        SCOPED_TRACE(screen);
        GameScreens game;
        game.rt.Scenes().OpenNow(screen);
        game.Frames(40);  // past the opening transition
        ASSERT_TRUE(game.Scene_().FindObject("BackButton")->Get<Button>()->Press());
        // One second of frames, enough for the change of scene to finish.
        game.Frames(60);
        EXPECT_EQ(game.rt.Scenes().ActiveSceneName(), "MainMenu");
    }
}

TEST(LeaderboardScenesTest, TheProfileTakesACyrillicNameWithinTheServersLimit) {
    GameScreens game;
    game.rt.Scenes().OpenNow("ProfileScene");
    game.Frames(40);
    EXPECT_EQ(game.TextOf("YourNameText"), "Enter your name...");
    InputField* input = game.Scene_().FindObject("NameInputField")->Get<InputField>();
    // Text over the limit is still accepted, only shortened. The limit counts characters: the 24
    // kept here take 45 bytes, 21 Cyrillic letters of two bytes and 3 spaces.
    ASSERT_TRUE(input->SetTextFromPlayer("Дуэлянт из Северных Земель и Окрестностей"));
    EXPECT_EQ(input->text, "Дуэлянт из Северных Земе") << "24 characters, as the server keeps";
    ASSERT_TRUE(game.Scene_().FindObject("ApplyNewName")->Get<Button>()->Press());
    EXPECT_EQ(game.prefs.ReadString("_nickName"), "Дуэлянт из Северных Земе");
    // Must be read before the frames below, because TextOf looks in the active scene and applying
    // the name leads back to the menu.
    EXPECT_EQ(game.TextOf("YourNameText"), "Дуэлянт из Северных Земе");
    game.Frames(60);
    EXPECT_EQ(game.rt.Scenes().ActiveSceneName(), "MainMenu");
}

TEST(LBServerAddressTest, TheGivenAddressWinsOverTheShippedOne) {
    MemoryPreferenceStore prefs;
    TextFiles texts{DUELHALL_SOURCE_CONTENT_DIR};
    Runtime rt;
    rt.SetTexts(&texts);
    // Without an address given to the runtime, the base comes from the content.
    EXPECT_EQ(LBServerAddress::UrlFor("/inapp/u.php"), kShippedBase + "/inapp/u.php");
    // Spaces around the address and the slash at its end are dropped, otherwise the path would
    // start with "//inapp".
    rt.SetLeaderboardUrl(" http://127.0.0.1:8443/ ");
    EXPECT_EQ(LBServerAddress::UrlFor("/inapp/u.php"), "http://127.0.0.1:8443/inapp/u.php");
}

TEST(LBServerAddressTest, AShippedFileWithoutAnAddressIsReported) {
    struct Case {
        const char* json;
        const char* base;
        const char* errorHas;
    };
    const Case cases[] = {
        {R"({"baseUrl": "https://a.example//"})", "https://a.example", ""},
        {R"({"baseUrl": ""})", "", "empty"},
        {R"({"base": "https://a.example"})", "", "baseUrl"},
        {R"({"baseUrl": 7})", "", "baseUrl"},
        {"{\n\"baseUrl\": \"https://a.example\",\n}", "", "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // On failure the base is empty and the reason is left in error.
        EXPECT_EQ(LBServerAddress::FromContent(c.json, error), c.base);
        // Searching for an empty string succeeds in whatever text there is, so for the good case
        // it is the next check that demands no error.
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(error.empty(), std::string(c.errorHas).empty()) << error;
    }
}

}  // namespace
}  // namespace dh
