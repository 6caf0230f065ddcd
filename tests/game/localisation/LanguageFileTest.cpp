/*
 * Pins down how the text of a language file turns into the two lists of ThatLanguage and how a
 * lookup reads them. A LoadedFile runs the text through a real LanguageSystem in a small scene, so
 * the format is tested by the same path as in the game. Keys and translations alternate from piece
 * to piece, which is why one stray line changes the meaning of everything after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/ThatLanguage.h"
#include "game/localisation/LanguageSystem.h"
#include "game/support/FlowTestWorld.h"

namespace dh {
namespace {

// Loads `fileText` as the only language file ("lan_ru", the language of an empty store) of a
// scene and gives the store it was loaded into.
struct LoadedFile {
    // Keeps the scene alive that `store` points into, so the pointer is good only as long as this
    // LoadedFile.
    test::FlowTestWorld world;
    ThatLanguage* store = nullptr;

    explicit LoadedFile(const std::string& fileText) {
        // With detection marked as done and no language written, the choice falls to Russian,
        // which is why the file has to be named "lan_ru".
        world.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
        world.Register("S", [fileText](Scene& scene) {
            scene.NewObject("ThatLanguage").Add<ThatLanguage>();
            scene.NewObject("LanguageSystem").Add<LanguageSystem>().AllLangs = {{"lan_ru", fileText}};
        });
        // May be null if the scene has no store, so the format test asserts on it before reading
        // the lists.
        store = ThatLanguage::InScene(world.Open("S"));
    }
};

struct FileCase {
    const char* name;
    std::string file;
    // Two separate lists, because a file that ends on a key has one more key than translations.
    std::vector<std::string> keys;
    std::vector<std::string> translations;
};

class LanguageFileFormatTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LanguageFileFormatTest, PairsKeysAndTranslationsInFileOrder) {
    const FileCase& c = GetParam();
    LoadedFile loaded(c.file);
    ASSERT_NE(loaded.store, nullptr);
    EXPECT_EQ(loaded.store->langsKeys, c.keys);
    EXPECT_EQ(loaded.store->langsTranslates, c.translations);
}

// In "BlankLineShiftsThePairing" the pieces are a, A, "", b, B: the empty one takes the place of a
// key, b becomes its translation and B is left as a key without one. "DollarAlwaysSeparates"
// splits into a, A, B, b, so a dollar sign can't be part of a translation. A lone carriage return
// vanishes without splitting, which joins "a\rb" into "ab". Even an empty file gives one piece,
// the empty key.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageFileFormatTest,
    ::testing::Values(FileCase{"FourLines", "a\nA\nb\nB", {"a", "b"}, {"A", "B"}},
                      FileCase{"BlankLineShiftsThePairing", "a\nA\n\nb\nB", {"a", "", "B"}, {"A", "b"}},
                      FileCase{
                          "SlashRSlashNIsALineBreakInsideATranslation", "k\none/r/ntwo", {"k"}, {"one\ntwo"}},
                      FileCase{"CrLfReadsLikeLf", "a\r\nA\r\nb\r\nB", {"a", "b"}, {"A", "B"}},
                      FileCase{"StrayCrAnywhereIsDropped", "a\rb\nA\r", {"ab"}, {"A"}},
                      FileCase{"TrailingLineBreakMakesAnUnpairedEmptyKey", "a\nA\n", {"a", ""}, {"A"}},
                      FileCase{"UnpairedLastKey", "a\nA\nlonely", {"a", "lonely"}, {"A"}},
                      FileCase{"DollarAlwaysSeparates", "a\nA$B\nb", {"a", "B"}, {"A", "b"}},
                      FileCase{"SpacesAndMarkupAreKept",
                               " a \n<color=#4dac26>A</color> ",
                               {" a "},
                               {"<color=#4dac26>A</color> "}},
                      FileCase{"EmptyFile", "", {""}, {}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(LanguageLookupTest, FirstEqualKeyWinsAndEverythingMissingIsEmpty) {
    // The pairs are a-A, b-B, a-"second A" and B-"b by key B", with "end" left over. "A" occurs
    // only as a translation, so looking it up also shows that translations aren't searched.
    LoadedFile loaded("a\nA\nb\nB\na\nsecond A\nB\nb by key B\nend");
    const ThatLanguage& store = *loaded.store;
    EXPECT_EQ(store.FindTranslateByKey("b"), "B");
    EXPECT_EQ(store.FindTranslateByKey("a"), "A") << "a duplicated key: the first one wins";
    EXPECT_EQ(store.FindTranslateByKey("B"), "b by key B");
    EXPECT_EQ(store.FindTranslateByKey("A"), "") << "keys are compared exactly, case included";
    EXPECT_EQ(store.FindTranslateByKey("end"), "") << "the unpaired last key counts as missing";
    EXPECT_EQ(store.FindTranslateByKey("nothing"), "");
    EXPECT_EQ(store.FindTranslateByKey(" a"), "");
}

TEST(LanguageLookupTest, BlankLineMakesTheNextKeyUnreachable) {
    LoadedFile loaded("a\nA\n\nb\nB");
    EXPECT_EQ(loaded.store->FindTranslateByKey("b"), "");
    // The empty string is an ordinary key here and gets the text that slid into its place.
    EXPECT_EQ(loaded.store->FindTranslateByKey(""), "b");
}

TEST(LanguageLookupTest, AStoreThatWasNeverLoadedAnswersEmpty) {
    ThatLanguage store;
    EXPECT_EQ(store.FindTranslateByKey("global_xp_bar_text"), "");
    EXPECT_EQ(store.FindTranslateByKey(""), "");
}

TEST(LanguageLookupTest, ALoadedFileIsOneShortLogLineNotTheFileItself) {
    // Loaded on every scene load: the whole file in the log each time buried everything else.
    LoadedFile loaded("a\r\nA/r/nB\nb");
    // This is the file's text once its line breaks have become separators; it must not reach the
    // log in that form.
    EXPECT_EQ(loaded.world.LogCount("a$A\nB$b"), 0);
    // One translation, not two: "/r/n" stays inside the first pair, and the last line, b, is a key
    // without a partner.
    EXPECT_EQ(loaded.world.LogCount("Language file loaded, translations: 1"), 1);
}

}  // namespace
}  // namespace dh
