/*
 * Renders the game's sound recipes into clips and measures the samples, then feeds the loader
 * broken text to see what it reports. The fixture loads and renders the sounds folder a single
 * time, and its tests share the resulting recipes and library through static pointers, so a test
 * must leave both as it found them. The plain tests build their own recipes and library, because
 * they watch when music is made or need a fresh list of problems. Effects are made while rendering
 * into the library, while a piece of music is made when the library is first asked for it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioAnalysis.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SoundRecipes.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

// The macro has to come from the build as a string, so the tests read the recipes of the source
// content whatever directory they are started in.
const std::filesystem::path kSounds = std::filesystem::path(DUELHALL_SOURCE_CONTENT_DIR) / "sounds";

// The game's own recipes, rendered once for the whole suite.
class GameSounds : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. The load result is kept
    // instead of checked here, so a bad recipe shows up as a failure of LoadWithoutAProblem with
    // its messages.
    static void SetUpTestSuite() {
        recipes = new SoundRecipes();
        loaded = recipes->LoadFolder(kSounds);
        library = new AudioClipLibrary();
        recipes->RenderInto(*library);
    }
    static void TearDownTestSuite() {
        // The library goes first, in the reverse of the order of creation, while the recipes it
        // was filled from still exist.
        delete library;
        delete recipes;
    }
    // These are static because GoogleTest creates a new fixture object for each test, and ordinary
    // members would be lost between them.
    static SoundRecipes* recipes;
    static AudioClipLibrary* library;
    static bool loaded;
};
SoundRecipes* GameSounds::recipes = nullptr;
AudioClipLibrary* GameSounds::library = nullptr;
bool GameSounds::loaded = false;

// The nine effect kinds the battle and the menus play, with the number of variants of each.
const std::vector<std::pair<std::string, int>> kEffectKinds = {
    {"sfx_attack", 3}, {"sfx_lasthit", 2},     {"sfx_heal", 2},  {"sfx_skill", 3}, {"sfx_endwindow", 2},
    {"sfx_roll", 2},   {"sfx_rollsuccess", 2}, {"sfx_click", 3}, {"sfx_heavy", 2},
};

TEST_F(GameSounds, LoadWithoutAProblem) {
    EXPECT_TRUE(loaded);
    // Each problem becomes a failure of its own, so one run lists all the bad entries and not just
    // the fact that there are some.
    for (const auto& p : recipes->Problems())
        ADD_FAILURE() << p;
}

TEST_F(GameSounds, EveryEffectPlaysThroughAnAudioSourceAsASensibleSound) {
    // Declared before the runtime that gets its address, so it is destroyed after it.
    NullAudioOutput out;
    Runtime rt;
    rt.SetAudio(&out);
    AudioSource* source = nullptr;
    // The builder hands the source out through the captured pointer. It runs when the scene is
    // opened, so the pointer stays null until OpenNow below has returned.
    rt.Scenes().Register("S", [&](Scene& s) { source = &s.NewObject("Sounds").Add<AudioSource>(); });
    rt.Scenes().OpenNow("S");

    std::vector<std::string> names;
    for (const auto& [kind, variants] : kEffectKinds) {
        // Variants are numbered from 1: {"sfx_attack", 3} gives sfx_attack_1, sfx_attack_2 and
        // sfx_attack_3. The table makes 21 names in all.
        for (int i = 1; i <= variants; ++i)
            names.push_back(kind + "_" + std::to_string(i));
    }
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // An assertion, not an expectation: the clip is dereferenced a few lines further down, so
        // a missing name has to end the test here.
        ASSERT_TRUE(library->Contains(name));
        const AudioClip* clip = library->Get(name);
        // The output records what is played in order, which the loop after this one compares with
        // the names.
        source->PlayOneShot(clip);
        EXPECT_GE(clip->Duration(), 0.05);
        EXPECT_LE(clip->Duration(), 1.5);
        EXPECT_LE(test::Peak(clip->samples), 0.95f) << "no clipping";
        // The lower bounds on peak and RMS catch a recipe that renders to silence or near silence,
        // which the upper bounds alone would let through.
        EXPECT_GE(test::Peak(clip->samples), 0.3f);
        double rms = test::Rms(clip->samples);
        EXPECT_GT(rms, 0.03);
        EXPECT_LT(rms, 0.5);
        EXPECT_LT(std::fabs(test::Mean(clip->samples)), 0.002) << "no DC offset";
        // Sound reaches its end softly: no click when the clip stops.
        EXPECT_LT(test::Peak(clip->samples, clip->samples.size() - 32), 0.01f);
    }
    // Equal sizes are asserted before the loop indexes both lists side by side.
    ASSERT_EQ(out.History().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(out.History()[i].clip, names[i]);
        EXPECT_FALSE(out.History()[i].music);
    }
}

// Level and length are checked on the whole track, then level and offset on each full second of
// it. A remainder shorter than a second is not measured by itself: a loop of 8.5 seconds gets
// eight windows.
TEST_F(GameSounds, MusicLoopsLastEightToSixteenSecondsAtAModestLevel) {
    for (const char* name : {"music_menu", "music_battle"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(library->Contains(name));
        // The first request for a track renders it, so this call does the work that RenderInto put
        // off.
        const AudioClip* clip = library->Get(name);
        EXPECT_GE(clip->Duration(), 8.0);
        EXPECT_LE(clip->Duration(), 16.0);
        EXPECT_LE(test::Peak(clip->samples), 0.95f);
        EXPECT_GT(test::Rms(clip->samples), 0.05);
        // No DC offset, over the whole loop nor in any second of it.
        EXPECT_LT(std::fabs(test::Mean(clip->samples)), 0.002);
        // Sound in every second of the loop: the tracks cover it all.
        for (std::size_t at = 0; at + clip->sampleRate <= clip->samples.size(); at += clip->sampleRate) {
            EXPECT_GT(test::Rms(clip->samples, at, at + clip->sampleRate), 0.02)
                << "second " << at / clip->sampleRate;
            EXPECT_LT(std::fabs(test::Mean(clip->samples, at, at + clip->sampleRate)), 0.01)
                << "second " << at / clip->sampleRate;
        }
    }
}

TEST(SoundRecipesTest, MusicIsRenderedTheFirstTimeItIsAskedForJustAsItWouldBeAtOnce) {
    SoundRecipes recipes;
    ASSERT_TRUE(recipes.LoadFolder(kSounds));
    AudioClipLibrary library;
    // The returned count includes the music, although at this point no music has been rendered.
    EXPECT_EQ(recipes.RenderInto(library), int(recipes.Effects().size() + recipes.Music().size()));
    EXPECT_TRUE(library.Made("sfx_click_1"));
    for (const MusicRecipe& music : recipes.Music()) {
        // Contains answers for a name that can be made, Made for one whose samples exist. Code
        // that wants to know whether a name is playable has to ask the former.
        EXPECT_TRUE(library.Contains(music.name));
        EXPECT_FALSE(library.Made(music.name)) << music.name;
    }
    const AudioClip* menu = library.Get("music_menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->name, "music_menu");
    EXPECT_FALSE(library.Made("music_battle")) << "only what is played is held";
    // Compares addresses, so a second rendering with the same samples in another clip would fail.
    EXPECT_EQ(library.Get("music_menu"), menu) << "made once";
    // The samples must be equal to the last bit, which holds only while rendering the same recipe
    // twice gives the same result.
    EXPECT_EQ(menu->samples, Synth().Render(*recipes.FindMusic("music_menu")).samples);
}

TEST(SoundRecipesTest, MusicRenderedAFewStepsAtATimeHasTheSamplesOfMusicRenderedAtOnce) {
    SoundRecipes recipes;
    ASSERT_TRUE(recipes.LoadFolder(kSounds));
    ASSERT_FALSE(recipes.Music().empty());
    for (const MusicRecipe& music : recipes.Music()) {
        // The reference for all three ways of cutting up the work below.
        const AudioClip whole = Synth().Render(music);
        // A step at a time, some at a time, and cut off half way by taking the clip early.
        for (int stepsPerCall : {1, 37, 0}) {
            SCOPED_TRACE(music.name + " by " + std::to_string(stepsPerCall));
            MusicRendering rendering(Synth(), music);
            int calls = 0;
            // One unit of work is one step of one track, so 64 steps on 3 tracks make 192 units.
            // The 0 case stops after at most half as many calls, 96 here.
            int total = music.TotalSteps() * int(music.tracks.size());
            while (!rendering.Done() && (stepsPerCall > 0 || calls < total / 2)) {
                // The 0 case also goes one step per call; what sets it apart is that the loop ends
                // early and leaves the rest to Take.
                int left = stepsPerCall > 0 ? stepsPerCall : 1;
                // The callback says whether to go on. With 37 it answers true 36 times and then
                // false; with 1 it answers false at once, so Continue must do some work before it
                // first asks, or this loop would never end.
                rendering.Continue([&] { return --left > 0; });
                ++calls;
            }
            if (stepsPerCall > 0) {
                // Guards the test itself: if Continue ignored the callback and rendered everything
                // in one call, the comparison of samples would still pass.
                EXPECT_GT(calls, 2) << "cut into pieces";
            }
            // In the 0 case the rendering is not done yet, and Take has to complete it for the
            // samples to equal those of the whole.
            AudioClip clip = rendering.Take();
            EXPECT_EQ(clip.name, music.name);
            EXPECT_EQ(clip.sampleRate, whole.sampleRate);
            EXPECT_EQ(clip.samples, whole.samples);
        }
    }
}

// One broken file: its full text, the line the report must name, counted from 1, and a part of the
// message it must hold.
struct BadRecipe {
    const char* text;
    int line;
    const char* message;
};

TEST(SoundRecipesTest, ReportsTheFileAndLineOfABadEntryAndKeepsTheRest) {
    const BadRecipe cases[] = {
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"b\": { \"voices\": [\n    { \"wave\": "
         "\"bell\" } ] }\n}",
         4, "unknown wave \"bell\""},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"b\": { \"voices\": [\n    { "
         "\"freqq\": 3 } ] }\n}",
         4, "unknown field \"freqq\""},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"b\": { \"voices\": [ {\n    \"freq\": "
         "-3 } ] }\n}",
         4, "freq must lie between"},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n\n  \"b\": { \"nothing\": 1 }\n}", 4,
         "needs \"voices\""},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"m\": { \"progression\": [\"C\",\n   "
         "\"Hm\"],\n "
         "\"tracks\": [ { \"drum\": \"kick\", \"pattern\": \"x\" } ] }\n}",
         4, "\"Hm\" is no chord"},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"m\": { \"tracks\": [ { \"drum\": "
         "\"kick\",\n  "
         "\"pattern\": \"x . q .\" } ] }\n}",
         4, "step 3: \"q\""},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"m\": { \"tracks\": [\n { \"drum\": "
         "\"cowbell\", "
         "\"pattern\": \"x\" } ] }\n}",
         4, "unknown drum \"cowbell\""},
        {"{\n  \"a\": { \"voices\": [ { \"wave\": \"sine\" } ] },\n  \"m\": { \"tracks\": [ { \"voice\": {\n "
         "\"freq\": "
         "440 }, \"pattern\": \"1\" } ] }\n}",
         4, "use \"transpose\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Has to exist before the text is loaded, to catch what the loader logs.
        test::CapturedLog log;
        SoundRecipes recipes;
        EXPECT_FALSE(recipes.LoadText(c.text, "sounds/bad.json"));
        // Exactly one problem: the bad entry is reported once and the good one not at all.
        ASSERT_EQ(recipes.Problems().size(), 1u);
        const std::string& problem = recipes.Problems()[0];
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // problem begins with file and line.
        EXPECT_EQ(problem.rfind("sounds/bad.json:" + std::to_string(c.line) + ": ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        EXPECT_TRUE(log.Has({"sounds/bad.json", c.message}));
        EXPECT_NE(recipes.FindEffect("a"), nullptr) << "the good entry still loads";
        // A case defines only one of "b" and "m", and looking up the other finds nothing either,
        // so both checks can run for all cases.
        EXPECT_EQ(recipes.FindEffect("b"), nullptr);
        EXPECT_EQ(recipes.FindMusic("m"), nullptr);
    }
}

TEST(SoundRecipesTest, MalformedFileAndNamesTakenTwiceAreReported) {
    test::ScratchDir dir;
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before the folder is loaded.
    std::ofstream(dir / "a.json") << "{ \"sfx\": { \"voices\": [ { \"wave\": \"sine\" } ] } }";
    std::ofstream(dir / "b.json") << "{\n  \"sfx\": { \"voices\": [ { \"wave\": \"sine\" } ] } }";
    std::ofstream(dir / "c.json") << "{\n  \"x\": { \"voices\": [\n    { \"wave\": \"sine\" }\n  ]\n";
    std::ofstream(dir / "notes.txt") << "not a recipe";
    SoundRecipes recipes;
    EXPECT_FALSE(recipes.LoadFolder(dir.Path()));
    // Two problems for four files: a.json is good and notes.txt is passed over without a report.
    // The checks by index rely on b.json being reported before c.json.
    ASSERT_EQ(recipes.Problems().size(), 2u);
    EXPECT_EQ(recipes.Problems()[0].rfind((dir / "b.json").string() + ":2: ", 0), 0u)
        << recipes.Problems()[0];
    EXPECT_NE(recipes.Problems()[0].find("defined twice"), std::string::npos);
    EXPECT_EQ(recipes.Problems()[1].rfind((dir / "c.json").string() + ":5: malformed JSON", 0), 0u)
        << recipes.Problems()[1];
    // The first "sfx" stays and the second is refused; the "x" of the malformed file does not get
    // in.
    EXPECT_EQ(recipes.Effects().size(), 1u);
}

}  // namespace
}  // namespace dh
