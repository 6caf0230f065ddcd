/*
 * Checks how animation JSON becomes clips and controllers, and what is reported when an entry is
 * bad. The first test follows one text all the way: it is loaded, its controller is given to an
 * Animator in a real scene, and frames are run to see the clip move the object. The others stay
 * with the library and look at its problem list, at the entries that survive a fault and at names
 * resolved across files. Loading returns false when there is a problem, yet the sound entries can
 * still be looked up afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {
namespace {

// The text mixes the accepted spellings on purpose: a scale as one number and as a list, a tint as
// hex and as a list, a clip with and without a duration, and a state with no clip.
const char* kWindow = R"({
  "clips": {
    "pop": { "duration": 0.5,
             "tracks": [ { "property": "scale", "keys": [ { "time": 0, "value": 0 }, { "time": 0.5, "value": [1, 1] } ] },
                         { "path": "Glow", "property": "tint",
                           "keys": [ { "time": 0, "value": "#ff000080" }, { "time": 0.5, "value": [0, 0, 1, 1] } ] } ],
             "events": [ { "time": 0.5, "name": "Shown" } ] },
    "nudge": { "tracks": [ { "property": "position", "keys": [ { "time": 0.25, "value": [4, 2] } ] } ] }
  },
  "controllers": {
    "window": { "default": "Hidden",
                "states": [ { "name": "Hidden" },
                            { "name": "Show", "clip": "pop", "loop": false },
                            { "name": "Nudge", "clip": "nudge", "loop": false, "exitToDefault": true } ],
                "transitions": [ { "trigger": "show", "to": "Show" },
                                 { "integer": "nudge", "equals": 1, "to": "Nudge", "from": ["Hidden"] } ] }
  }
})";

TEST(AnimationLibraryTest, ControllersFromAFilePlayTheirClips) {
    AnimationLibrary library;
    ASSERT_TRUE(library.LoadText(kWindow, "animations/window.json"));
    // The names come back in alphabetical order, although the text lists "pop" first.
    EXPECT_EQ(library.ClipNames(), (std::vector<std::string>{"nudge", "pop"}));
    EXPECT_FLOAT_EQ(library.Clip("nudge")->duration, 0.25f)
        << "a clip without a duration lasts to its last key";

    Runtime rt;
    Animator* animator = nullptr;
    Object* window = nullptr;
    int shown = 0;
    rt.Scenes().Register("S", [&](Scene& s) {
        window = &s.NewObject("Window");
        window->AddChild("Glow").Add<SpriteRenderer>();
        animator = &window->Add<Animator>(library.Controller("window"));
        // The clip's event carries only the name "Shown"; the animator finds the action to run
        // under that name in its own eventHandlers.
        animator->eventHandlers["Shown"] = Action::Of([&] { ++shown; });
    });
    rt.Scenes().OpenNow("S");
    animator->SetTrigger("show");
    // The frame that takes the trigger enters "Show" at time 0 whatever its length, so the first
    // keys apply: scale 0, and alpha 0x80, which is 128/255.
    rt.Frame(0.1);
    EXPECT_EQ(animator->StateName(), "Show");
    EXPECT_EQ(window->localScale, Vec3(0, 0, 0));
    Color tint = window->FindPath("Glow")->Get<SpriteRenderer>()->color;
    EXPECT_NEAR(tint.a, 128 / 255.0f, 1e-4);
    // Now 0.25 s into a clip of 0.5 s, halfway between scale 0 and 1.
    rt.Frame(0.25);
    EXPECT_NEAR(window->localScale.x, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(window->localScale.z, 0.5f) << "a 2D scale leaves depth at 1, times the rest";
    // This brings the state to 0.5 s, the end of the clip, where the event lies and the last tint
    // key is reached.
    rt.Frame(0.25);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window->FindPath("Glow")->Get<SpriteRenderer>()->color, Color(0, 0, 1, 1));
}

// `line` is where the problem must be reported and `message` a part of its text, not the whole.
struct BadEntry {
    const char* text;
    int line;
    const char* message;
};

TEST(AnimationLibraryTest, ReportsTheFileAndLineOfABadEntryAndKeepsTheRest) {
    const BadEntry cases[] = {
        {"{ \"clips\": {\n \"good\": {},\n \"bad\": { \"tracks\": [\n  { \"property\": \"colour\", \"keys\": "
         "[] } ] } } }",
         4, "unknown property \"colour\""},
        {"{ \"clips\": {\n \"good\": {},\n \"bad\": { \"tracks\": [ { \"property\": \"position\",\n "
         "\"keys\": [ { \"time\": "
         "0,\n \"value\": [1] } ] } ] } } }",
         5, "expected [x, y] or [x, y, z]"},
        {"{ \"clips\": {\n \"good\": {},\n \"bad\": {\n \"speed\": 2 } } }", 4, "unknown field \"speed\""},
        {"{ \"clips\": { \"good\": {} },\n \"controllers\": { \"bad\": { \"states\": [\n { \"name\": \"A\", "
         "\"clip\": "
         "\"missing\" } ] } } }",
         3, "no clip named \"missing\""},
        {"{ \"clips\": { \"good\": {} },\n \"controllers\": {\n \"bad\": { \"states\": [ { \"name\": \"A\" } "
         "],\n "
         "\"transitions\": [ { \"trigger\": \"t\", \"to\": \"B\" } ] } } }",
         3, "unknown state \"B\""},
        {"{ \"clips\": { \"good\": {} },\n \"controllers\": { \"bad\": { \"states\": [ { \"name\": \"A\" } "
         "],\n "
         "\"transitions\": [\n { \"trigger\": \"t\" } ] } } }",
         4, "needs \"to\""},
        {"{ \"clips\": { \"good\": {},\n \"bad\": { \"duration\": 1,, } } }", 2, "malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::CapturedLog log;
        // A fresh library for each case keeps the problems of one text out of the count of the
        // next.
        AnimationLibrary library;
        EXPECT_FALSE(library.LoadText(c.text, "animations/bad.json"));
        std::string all;
        for (const auto& p : library.Problems())
            all += p + "\n";
        // Must be fatal, because the next line reads the first problem.
        ASSERT_EQ(library.Problems().size(), 1u) << all;
        const std::string& problem = library.Problems()[0];
        EXPECT_EQ(problem.rfind("animations/bad.json:" + std::to_string(c.line) + ": ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        EXPECT_TRUE(log.Has({"animations/bad.json", c.message}));
        // Text that does not parse yields no entries, so "good" is asked for only where the JSON
        // itself was well formed.
        if (std::string(c.message) != "malformed JSON") {
            EXPECT_NE(library.Clip("good"), nullptr);
        }
        EXPECT_TRUE(library.ControllerNames().empty());
    }
}

// The controller's file sorts before the clip's, so reading and resolving file by file in name
// order would not find "from_b" yet. Clip names have to be resolved once the clips of the whole
// folder are known.
TEST(AnimationLibraryTest, ControllersMayPlayClipsOfAnyFileOfTheFolder) {
    test::ScratchDir dir;
    std::ofstream(dir / "a_controllers.json")
        << R"({ "controllers": { "c": { "states": [ { "name": "S", "clip": "from_b" } ] } } })";
    std::ofstream(dir / "b_clips.json") << R"({ "clips": { "from_b": { "duration": 1 } } })";
    AnimationLibrary library;
    EXPECT_TRUE(library.LoadFolder(dir.Path()));
    ASSERT_NE(library.Controller("c"), nullptr);
    // Compares the clip's identity, not its content: the state plays the library's own clip.
    EXPECT_EQ(library.Controller("c")->States()[0].clip, library.Clip("from_b"));
}

TEST(AnimationLibraryTest, TheGamesAnimationsLoadWithoutAProblem) {
    std::filesystem::path folder = std::filesystem::path(DUELHALL_SOURCE_CONTENT_DIR) / "animations";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the game has no animation files yet";
    AnimationLibrary library;
    EXPECT_TRUE(library.LoadFolder(folder));
    // ADD_FAILURE does not stop the test, so one run lists all the problems.
    for (const auto& p : library.Problems())
        ADD_FAILURE() << p;
}

}  // namespace
}  // namespace dh
