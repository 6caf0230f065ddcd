/*
 * Drives the language flow through whole scenes: a device language or stored preferences go in,
 * and the text of a translated widget, the preferences and the log lines are read back.
 * LanguageScene builds the same small scene at each load, and the fixture opens it as the main
 * menu and counts the builds, which tells a test when a reload has happened. Preferences and the
 * device language have to be set before the scene opens or reloads, since that is when they are
 * used. Tests that go through several cases make a fresh FlowTestWorld for each, so that no stored
 * flag or log line carries over.
 */
#include <gtest/gtest.h>

#include "game/common/LevelLoader.h"
#include "game/common/ThatLanguage.h"
#include "game/localisation/LanguageAutoDetect.h"
#include "game/localisation/LanguageSystem.h"
#include "game/localisation/TranslateMe.h"
#include "game/support/FlowTestWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {
namespace {

// A scene like every screen of the game: a store, the language files, the detection, a loader
// and one translated text.
struct LanguageScene {
    // Keys and texts take turns line by line, and the name after "lan_" is the language code. Both
    // files hold the same keys, so the greeting shown tells which of them was loaded.
    std::vector<LanguageSystem::TextAsset> files = {{"lan_en", "hello\nHello\nbye\nBye"},
                                                    {"lan_ru", "hello\nПривет\nbye\nПока"}};
    // The builder is called as const, so the count lives outside it. Null means that nobody
    // counts; otherwise the counter has to outlive the builds.
    int* builds = nullptr;

    void operator()(Scene& scene) const {
        if (builds)
            ++*builds;
        // Each build adds a store, yet after a reload the earlier one is still in use and is the
        // only one left, as the ChangeLanguage test checks.
        scene.NewObject("ThatLanguage").Add<ThatLanguage>();
        Object& holder = scene.NewObject("LanguageSystem");
        holder.Add<LanguageSystem>().AllLangs = files;
        // Added after the LanguageSystem, yet the first-run tests expect the language detected in
        // this very opening to be the one loaded.
        holder.Add<LanguageAutoDetect>();
        scene.NewObject("LevelLoader").Add<LevelLoader>(nullptr, 0.5f);
        Object& greeting = scene.NewObject("Greeting");
        // Differs from both translations, so a text that was never translated cannot pass for one
        // that was.
        greeting.Add<Text>().text = "authored";
        greeting.Add<TranslateMe>("hello");
    }
};

struct LanguageSystemTest : ::testing::Test {
    test::FlowTestWorld world;
    int builds = 0;

    // Preferences a test wants in place must be written before this call, because the opening
    // already detects and loads. The scene is taken by value, so setting its counter leaves the
    // caller's copy alone.
    void Start(const std::string& deviceLanguage, LanguageScene scene = {}) {
        world.rt.SetSystemLanguage(deviceLanguage);
        scene.builds = &builds;
        world.Register("MainMenu", scene);
        world.Open("MainMenu");
    }
    // Looks the widget up anew each time, because a reload replaces the scene's objects. The
    // active scene must have a "Greeting" with a Text.
    std::string Greeting() { return world.Active().FindObject("Greeting")->Get<Text>()->text; }
    ThatLanguage& Store() { return *ThatLanguage::InScene(world.Active()); }
};

// Nothing is written to the preferences beforehand, which makes this a first run: the detection
// stores the code, sets its flag and logs one line.
TEST_F(LanguageSystemTest, FirstRunOnAnEnglishDeviceStoresEnAndLoadsTheEnglishFile) {
    Start("English");
    EXPECT_EQ(world.prefs.ReadString("_language"), "en");
    EXPECT_EQ(world.prefs.ReadInt("_firstTimeLanguageDetecting"), 1);
    EXPECT_EQ(world.LogCount("Language Auto-Detected: en"), 1);
    EXPECT_EQ(Greeting(), "Hello");
}

TEST_F(LanguageSystemTest, FirstRunOnADeviceNamingNoLanguageStoresEn) {
    test::FlowTestWorld other;
    // "None" leads to English, while "Unknown" in the next test leads to Russian.
    other.rt.SetSystemLanguage("None");
    other.Register("MainMenu", LanguageScene{});
    Scene& scene = other.Open("MainMenu");
    EXPECT_EQ(other.prefs.ReadString("_language"), "en");
    EXPECT_EQ(other.LogCount("Language Auto-Detected: en"), 1);
    EXPECT_EQ(scene.FindObject("Greeting")->Get<Text>()->text, "Hello");
}

TEST_F(LanguageSystemTest, FirstRunOnAnyOtherDeviceStoresRu) {
    // The lower-case "english" shows that the device's name is matched with its case. Each device
    // needs its own world, since the flag stored by the first would keep the detection from
    // running for the second.
    for (const char* device : {"Russian", "German", "Unknown", "english"}) {
        test::FlowTestWorld other;
        other.rt.SetSystemLanguage(device);
        other.Register("MainMenu", LanguageScene{});
        Scene& scene = other.Open("MainMenu");
        EXPECT_EQ(other.prefs.ReadString("_language"), "ru") << device;
        EXPECT_EQ(other.LogCount("Language Auto-Detected: ru"), 1) << device;
        EXPECT_EQ(scene.FindObject("Greeting")->Get<Text>()->text, "Привет") << device;
    }
}

TEST_F(LanguageSystemTest, DetectionRunsOncePerInstallation) {
    Start("English");
    // The device now names another language, so a second detection would store "ru" and turn the
    // greeting Russian.
    world.rt.SetSystemLanguage("Russian");
    world.Active().Find<LevelLoader>()->ReloadCurrentScene();
    ASSERT_GE(world.RunUntil([&] { return builds == 2; }, 2), 0);
    EXPECT_EQ(world.prefs.ReadString("_language"), "en");
    // Searching by the common beginning also catches a second line that names a different code.
    EXPECT_EQ(world.LogStartingWith("Language Auto-Detected: ").size(), 1u);
    EXPECT_EQ(Greeting(), "Hello");
}

TEST_F(LanguageSystemTest, DetectedOnceAndNoLanguageStoredLoadsRussian) {
    // The flag alone, without a language, keeps the detection from running. The stored language
    // stays empty and Russian is loaded, although the device is English.
    world.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
    Start("English");
    EXPECT_EQ(world.prefs.ReadString("_language"), "");
    EXPECT_TRUE(world.LogStartingWith("Language Auto-Detected").empty());
    EXPECT_EQ(Greeting(), "Привет");
}

TEST_F(LanguageSystemTest, ChangeLanguageStoresItAndReloadsThroughTheLoaderWithTheSameStore) {
    Start("Russian");
    // Kept to compare addresses after the reload: the store must be the same object, not an equal
    // one.
    ThatLanguage* store = &Store();
    EXPECT_EQ(Greeting(), "Привет");

    world.Active().Find<LanguageSystem>()->ChangeLanguage("en");
    EXPECT_EQ(world.prefs.ReadString("_language"), "en");
    world.Frames(1);
    EXPECT_EQ(builds, 1) << "the reload waits for the transition";
    // The builder raises the count, so 2 means that the scene has been built again. A negative
    // result from RunUntil fails the test.
    ASSERT_GE(world.RunUntil([&] { return builds == 2; }, 2), 0);
    world.Frames(1);
    EXPECT_EQ(world.ActiveName(), "MainMenu");
    EXPECT_EQ(&Store(), store);
    EXPECT_EQ(world.Active().Count<ThatLanguage>(true), 1);
    EXPECT_EQ(Greeting(), "Hello");
    // Looks up a key that no widget shows, so the check covers the store's contents and not just
    // the greeting.
    EXPECT_EQ(store->FindTranslateByKey("bye"), "Bye");
}

TEST_F(LanguageSystemTest, TheEarlierOfTwoFilesWithTheSameCodeWins) {
    // Every "lan_" is taken out of a name, so "lan_lan_en" gives "en" as well.
    for (bool doubledFirst : {false, true}) {
        // The flag and the language are written up front, so no detection interferes with the
        // choice of "en".
        test::FlowTestWorld other;
        other.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
        other.prefs.WriteString("_language", "en");
        LanguageScene scene;
        scene.files = {
            {"lan_ru", "hello\nПривет"}, {"lan_en", "hello\nplain"}, {"lan_lan_en", "hello\ndoubled"}};
        if (doubledFirst)
            std::swap(scene.files[1], scene.files[2]);
        other.Register("MainMenu", scene);
        Scene& opened = other.Open("MainMenu");
        // Only the order in the list decides: with "lan_en" ahead the greeting is "plain", and
        // after the swap "lan_lan_en" comes first and gives "doubled".
        EXPECT_EQ(opened.FindObject("Greeting")->Get<Text>()->text, doubledFirst ? "doubled" : "plain");
    }
}

// A broken or missing file of the chosen language gives way to English, and the store carries
// the one line the menu shows; a sound file is used as it is.
TEST_F(LanguageSystemTest, ABrokenOrMissingFileGivesWayToEnglishWithANotice) {
    // Three keys, which is where "1 of the 3 keys" below comes from. The file's name takes the
    // place of {0}, so the notice reads "lan_ru fell back".
    const std::string english = "hello\nHello\nbye\nBye\n1_main_language_fallback_notice\n{0} fell back";
    struct Case {
        const char* what;
        std::vector<LanguageSystem::TextAsset> files;
        const char* greeting;
        const char* notice;
        const char* why;
    } cases[] = {
        {"sound",
         {{"lan_en", english}, {"lan_ru", "hello\nПривет\nbye\nПока\n1_main_language_fallback_notice\nx\n"}},
         "Привет",
         "",
         nullptr},
        {"missing", {{"lan_en", english}}, "Hello", "lan_ru fell back", "it is missing"},
        {"empty",
         {{"lan_en", english}, {"lan_ru", ""}},
         "Hello",
         "lan_ru fell back",
         "it holds no translations"},
        {"keys and texts swapped",
         {{"lan_en", english}, {"lan_ru", "Привет\nhello\nПока\nbye"}},
         "Hello",
         "lan_ru fell back",
         "line 1 should hold a key but holds \"Привет\" (an empty line, or keys and texts swapped?)"},
        {"a blank line shifts the pairs",
         {{"lan_en", english}, {"lan_ru", "hello\nПривет\n\nbye\nПока\nx"}},
         "Hello",
         "lan_ru fell back",
         "line 3 should hold a key but holds \"\" (an empty line, or keys and texts swapped?)"},
        {"a key short",
         {{"lan_en", english}, {"lan_ru", "hello\nПривет\nbye\nПока"}},
         "Hello",
         "lan_ru fell back",
         "it lacks 1 of the 3 keys, among them \"1_main_language_fallback_notice\""},
        {"not UTF-8",
         {{"lan_en", english}, {"lan_ru", "hello\n\xff\xfe"}},
         "Hello",
         "lan_ru fell back",
         "it is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FlowTestWorld each;
        // With the flag set, the detection leaves the stored "ru" alone, so each case really asks
        // for the Russian file.
        each.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
        each.prefs.WriteString("_language", "ru");
        LanguageScene scene;
        scene.files = c.files;
        each.Register("MainMenu", scene);
        Scene& opened = each.Open("MainMenu");
        EXPECT_EQ(opened.FindObject("Greeting")->Get<Text>()->text, c.greeting);
        EXPECT_EQ(ThatLanguage::InScene(opened)->FallbackNotice(), c.notice);
        if (c.why) {
            // A missing file has a sentence of its own, built around the code instead of a file
            // name. The reason is compared as a std::string because comparing two const char*
            // would compare addresses.
            std::string line =
                std::string(c.why) == "it is missing"
                    ? std::string("Language: no language file for \"ru\"; the game shows English")
                    : std::string("Language: lan_ru cannot be used (") + c.why + "); the game shows English";
            EXPECT_EQ(each.LogCount(line), 1);
        }
    }
}

TEST_F(LanguageSystemTest, NoFileForTheCodeKeepsWhatTheStoreHad) {
    Start("English");
    // Written past ChangeLanguage, so nothing happens until the reload below. The detection has
    // already run and does not replace the code.
    world.prefs.WriteString("_language", "de");
    world.Active().Find<LevelLoader>()->ReloadCurrentScene();
    ASSERT_GE(world.RunUntil([&] { return builds == 2; }, 2), 0);
    world.Frames(1);
    EXPECT_EQ(Greeting(), "Hello") << "the English lists stay in use";
    EXPECT_EQ(world.LogStartingWith("Language: no language file for \"de\"").size(), 1u);
}

TEST_F(LanguageSystemTest, ASceneWithoutLanguageFilesKeepsTheLastLoad) {
    Start("English");
    int plainBuilds = 0;
    // This scene has a store but no LanguageSystem, so nothing in it loads a file. "Bye" can only
    // come from the lists loaded by the scene before.
    world.Register("Plain", [&plainBuilds](Scene& scene) {
        ++plainBuilds;
        scene.NewObject("ThatLanguage").Add<ThatLanguage>();
        Object& text = scene.NewObject("Greeting");
        text.Add<Text>();
        text.Add<TranslateMe>("bye");
    });
    // Goes straight to the scene system instead of through a LevelLoader, so a single frame is
    // enough for the change.
    world.rt.Scenes().LoadScene("Plain");
    world.Frames(1);
    ASSERT_EQ(plainBuilds, 1);
    EXPECT_EQ(Greeting(), "Bye");
}

TEST_F(LanguageSystemTest, TranslateMeActsWhenItsWidgetFirstShowsAndOnlyThen) {
    Start("English");
    Object& late = world.Active().NewObject("Late");
    // Switched off before the components are added, so the widget has not been shown yet when
    // TranslateMe arrives.
    late.SetActive(false);
    late.Add<Text>().text = "authored";
    late.Add<TranslateMe>("bye");
    world.Frames(1);
    EXPECT_EQ(late.Get<Text>()->text, "authored");
    late.SetActive(true);
    world.Frames(1);
    EXPECT_EQ(late.Get<Text>()->text, "Bye");
    // Changes the store behind the widget's back. Hiding and showing it again must not look the
    // key up a second time, so "Bye" stays.
    Store().LoadMe({"bye"}, {"changed"});
    late.SetActive(false);
    late.SetActive(true);
    world.Frames(1);
    EXPECT_EQ(late.Get<Text>()->text, "Bye") << "a later language always comes with a reload";
}

TEST_F(LanguageSystemTest, AMissingKeyShowsAsEmptyText) {
    LanguageScene scene;
    // The only file lacks "hello". The widget ends up empty rather than keeping its "authored"
    // text.
    scene.files = {{"lan_en", "other\nOther"}};
    Start("English", scene);
    EXPECT_EQ(Greeting(), "");
}

TEST_F(LanguageSystemTest, AFittedLabelShrinksThenCutsItsTranslationToItsBoxAndSaysWhenItCuts) {
    Start("English");
    // A text's width is its bytes times the font size, halved. 24 letters take 240 at 20 px, 204
    // at 17 and 192 at 16, the first size within 200. At 15 px, 23 letters and the three-byte
    // ellipsis make 26 bytes and take 195; one letter more would take 202.5.
    TextMetrics halfSizeLetters;
    halfSizeLetters.measure = [](std::string_view text, bool, int size) {
        return float(text.size() * size) / 2;
    };
    halfSizeLetters.lineSkip = [](int size) { return float(size); };
    halfSizeLetters.lineHeight = [](int size) { return float(size); };
    world.rt.SetMetrics(halfSizeLetters);
    // Loaded straight into the store, so these keys need no language file. It must come before the
    // labels, which look up their keys in the frame after they are made.
    Store().LoadMe({"fits", "long", "huge"}, {"Bye", std::string(24, 'x'), std::string(60, 'x')});
    Object& canvas = world.Active().NewObject("Canvas");
    canvas.Add<Canvas>();
    struct Case {
        const char* key;
        bool fit;
        float size;
        std::string shown;  // "" for the whole translation
    };
    // A 200 x 40 box at 20 px: 20 letters fit, 24 at 16 px, 60 not even at 15 px (the smallest),
    // where 23 and the ellipsis (three bytes, so three letters wide here) do.
    const Case cases[] = {{"fits", true, 20, ""},
                          {"long", true, 16, ""},
                          {"huge", true, 15, std::string(23, 'x') + "\u2026"},
                          {"huge", false, 20, ""}};
    // "huge" comes twice: unfitted, it keeps its 20 px and its whole text even though that is far
    // wider than the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.fit ? " fitted" : " as it is"));
        Object& label = canvas.AddChild(c.key);
        label.Add<RectTransform>().SetRect({0, 0}, {100, 20}, {200, 40});
        Text& text = label.Add<Text>();
        text.fontSize = 20;
        text.wrap = false;
        // Set after TranslateMe is added but before the frame in which it acts, so the fitting is
        // already chosen by then.
        label.Add<TranslateMe>(c.key).fit = c.fit;
        world.Frames(1);
        EXPECT_EQ(text.fontSize, c.size);
        EXPECT_EQ(text.text, !c.shown.empty() ? c.shown : Store().FindTranslateByKey(c.key));
    }
    const std::string cutLine =
        "the text of Canvas/huge is cut to fit its box: \"xxxxxxxxxxxxxxxxxxxxxxx\u2026\"";
    EXPECT_EQ(world.LogCount(cutLine), 1);
    // The search by beginning shows that no other label logged a line: neither shrinking alone nor
    // an unfitted overflow is reported.
    EXPECT_EQ(world.LogStartingWith("the text of ").size(), 1u);
}

}  // namespace
}  // namespace dh
