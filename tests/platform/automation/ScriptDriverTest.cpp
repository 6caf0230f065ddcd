/*
 * Runs small scripts of text commands against a menu scene and compares the answers, which the
 * driver writes to a string stream. The fixture builds the scene with one widget for each thing a
 * command may meet: a working button, a locked one, a hidden one, a switch, an input field and a
 * bar. A script run through the fixture gets a new driver, so its error count starts at zero,
 * while the runtime, the preferences and the output live on for the whole test. Tests that run
 * several scripts therefore clear the output in between.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/ScriptDriver.h"
#include "platform/core/Action.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace dh {
namespace {

// Counts presses into the test's own counter, which outlives the scene the button lives in.
class Counter : public Component {
public:
    // The count is wrapped in a colour tag on purpose: a script that expects "1 presses" passes
    // only if the driver compares the text without its markup.
    void Pressed() {
        ++*presses;
        if (label)
            label->text = "<color=#ff0000>" + std::to_string(*presses) + "</color> presses";
    }
    // Has to be set before the first press, as it is followed without a check; the label may stay
    // null.
    int* presses = nullptr;
    Text* label = nullptr;
};

struct ScriptDriverTest : ::testing::Test {
    Runtime rt;
    MemoryPreferenceStore prefs;
    std::ostringstream out;
    int presses = 0;
    int shots = 0;

    // Registers both scenes before the menu is opened. The builder refers to the fixture's own
    // counter, so presses can still be read once the menu has given way to the battle.
    void SetUp() override {
        rt.SetPrefs(&prefs);
        rt.Scenes().Register("Menu", [this](Scene& s) {
            Object& root = s.NewObject("Canvas");
            Object& b = root.AddChild("PlayButton");
            Counter* counter = &b.Add<Counter>();
            counter->presses = &presses;
            Button& button = b.Add<Button>();
            // The count comes first, then the change of scene, which is only asked for here and
            // happens in a later frame. Several clicks before that frame all count.
            button.onClick.push_back(Action::Bind(counter, &Counter::Pressed));
            button.onClick.push_back(Action::Of([] { Runtime::Current().Scenes().LoadScene("Battle"); }));
            Object& label = b.AddChild("Label");
            // The text sits in a child object, yet scripts name the button: the driver has to find
            // the text beneath it.
            counter->label = &label.Add<Text>();
            counter->label->text = "Play";
            Object& locked = root.AddChild("LockedButton");
            locked.Add<Button>().interactable = false;
            Object& hidden = root.AddChild("HiddenButton");
            hidden.Add<Button>();
            hidden.SetActive(false);
            root.AddChild("Sound").Add<Toggle>().isOn = true;
            root.AddChild("Name").Add<InputField>().characterLimit = 5;
            Image& bar = root.AddChild("Bar").Add<Image>();
            // A quarter is exact in binary, so an error message prints it as 0.25.
            bar.fillAmount = 0.25f;
        });
        rt.Scenes().Register("Battle", [](Scene& s) { s.NewObject("Arena"); });
        rt.Scenes().OpenNow("Menu");
    }

    // Returns the number of errors in this script alone.
    int Run(const std::string& script) {
        ScriptDriver::Host host;
        // A command that lets time pass gets its frames from here, each a sixtieth of a second of
        // game time.
        host.stepFrame = [this] { rt.Frame(1.0 / 60); };
        // Writes no picture; it counts the call and reports success, as the count is above zero
        // after the increment.
        host.screenshot = [this](const std::string&, std::string&) { return ++shots > 0; };
        ScriptDriver driver(rt, host, out);
        std::istringstream in(script);
        return driver.Run(in);
    }
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One script goes through the commands a player's session needs, and the answers are then looked
// up piece by piece.
TEST_F(ScriptDriverTest, PlaysAsAPlayerAndAnswersEachCommand) {
    int errors =
        Run("# a comment\n"
            "show PlayButton\n"
            "toggle Sound\n"
            "type Name Анна-Мария\n"
            "prefset _xp int 42\n"
            "prefset _name string a b\n"
            "pref _xp\n"
            "pref _name\n"
            "pref _nothing\n"
            "click PlayButton\n"
            "expect-text PlayButton 1 presses\n"
            "scene\n"
            "frames 1\n"
            "scene\n"
            "prefs\n"
            "shot /tmp/x.png\n");
    std::string o = out.str();
    EXPECT_EQ(errors, 0) << o;
    EXPECT_TRUE(
        Has(o,
            "show {\"name\":\"PlayButton\",\"path\":\"Canvas/PlayButton\",\"active\":true,\"text\":\"Play\","
            "\"interactable\":true,\"children\":[\"Label\"]}\n"))
        << o;
    EXPECT_TRUE(Has(o, "toggle Sound off\n"));
    // "Анна-" is five characters but nine bytes in UTF-8, so cutting by bytes would give a shorter
    // name or half a letter.
    EXPECT_TRUE(Has(o, "type Name Анна-\n")) << o;  // the limit counts characters, not bytes
    // Reading an unknown key is an answer, not an error, and does not create it: the prefs line
    // below lists two keys.
    EXPECT_TRUE(Has(o, "pref _xp int 42\npref _name string a b\npref _nothing absent\n"));
    EXPECT_TRUE(Has(o, "click PlayButton\n"));
    // The scene is still the menu right after the click and becomes the battle once a frame has
    // run.
    EXPECT_TRUE(Has(o, "scene Menu\nframes 1\nscene Battle\n")) << o;
    // The keys come out in alphabetical order, though _xp was written first.
    EXPECT_TRUE(Has(o, "prefs {\"_name\":\"a b\",\"_xp\":42}\n")) << o;
    EXPECT_TRUE(Has(o, "shot /tmp/x.png\n"));
    EXPECT_EQ(presses, 1);
}

TEST_F(ScriptDriverTest, RefusesWhatAPlayerCouldNotDo) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // Each command yields one error and nothing else, and leaves the menu open for the next case.
    // No _xp has been stored here, which is why it is "(not an int)"; the wait for the battle runs
    // out because no button was pressed.
    const Case cases[] = {
        {"click LockedButton", "error click LockedButton is not interactable\n"},
        {"click HiddenButton", "error click HiddenButton is inactive\n"},
        {"click Nowhere", "error click Nowhere not found in Menu\n"},
        {"click Bar", "error click Bar has no button\n"},
        {"toggle PlayButton", "error toggle PlayButton has no switch\n"},
        {"advance soon", "error advance needs seconds\n"},
        {"prefset k float 1", "error prefset type must be int or string\n"},
        {"expect-fill Bar > 0.5", "error expect fill of Bar is 0.25, expected > 0.5\n"},
        {"expect-pref _xp int 1", "error expect pref _xp is (not an int), expected 1\n"},
        {"wait-scene Battle 0.5", "error wait-scene Battle did not open within 0.5 s (open: Menu)\n"},
        {"dance", "error dance unknown command\n"},
    };
    for (const Case& c : cases) {
        // The stream is shared by all cases, and the comparison below is with its whole content.
        out.str("");
        EXPECT_EQ(Run(std::string(c.line) + "\n"), 1) << c.line;
        EXPECT_EQ(out.str(), c.answer) << c.line;
    }
    // The refused clicks did not reach the button's actions.
    EXPECT_EQ(presses, 0);
}

// A secret in the store is kept like any value but never printed, whichever command reads it.
TEST_F(ScriptDriverTest, SecretKeysAreNeverPrinted) {
    const std::string secret = "0123456789abcdef0123456789abcdef";
    prefs.WriteString("_idSecret", secret);
    prefs.WriteInt("_xp", 7);
    // The value is still compared, so a script can check such a key; it is only left out of the
    // answers.
    EXPECT_EQ(Run("pref _idSecret\nprefs\nexpect-pref _idSecret string " + secret + "\n"), 0);
    EXPECT_EQ(out.str(),
              "pref _idSecret string (hidden)\nprefs {\"_idSecret\":\"(hidden)\",\"_xp\":7}\n"
              "expect-pref _idSecret ok\n");
    out.str("");
    // Wrong by one missing character. The error gives neither the stored nor the expected value,
    // unlike that of an ordinary key.
    EXPECT_EQ(Run("expect-pref _idSecret string " + secret.substr(1) + "\n"), 1);
    EXPECT_EQ(out.str(), "error expect pref _idSecret is not what was expected\n");
    // Hiding concerns the output alone: the store holds the value unchanged.
    EXPECT_EQ(prefs.ReadString("_idSecret"), secret);
}

TEST_F(ScriptDriverTest, AdvancesGameTimeAndRepeatsBlocks) {
    // The block repeated 0 times holds a click that would be an error if it ran, so a result of 0
    // shows it was skipped.
    EXPECT_EQ(Run("advance 0.5\nrepeat 3\nclick PlayButton\nframes 0\nend\nrepeat 0\nclick Nowhere\nend\n"),
              0)
        << out.str();
    // 0.5 seconds at 60 frames a second are 30 frames; "frames 0" adds none.
    EXPECT_EQ(rt.Clock().Frame(), 30u);
    // The first press asks for the battle scene; it opens at the end of the next frame, so the
    // repeated presses all land on the menu's button before any frame runs.
    EXPECT_EQ(presses, 3);
}

// A host that hands over one line at a time (the browser's console) gets what a whole script
// gets: a repeat block, nested ones included, runs once its end has arrived.
TEST_F(ScriptDriverTest, LinesFedOneByOneRunNestedBlocksAtTheirEnd) {
    ScriptDriver::Host host;
    host.stepFrame = [this] { rt.Frame(1.0 / 60); };
    ScriptDriver driver(rt, host, out);
    // The one "end" here closes the inner block, so the outer one is still open after the last
    // line.
    const std::vector<std::string> lines = {"repeat 2", "repeat 3", "toggle Sound", "end", "frames 1"};
    for (const std::string& line : lines)
        driver.Feed(line);
    EXPECT_TRUE(driver.InsideRepeat());
    EXPECT_EQ(out.str(), "") << "nothing runs before the block is complete";
    driver.Feed("end");
    EXPECT_FALSE(driver.InsideRepeat());
    std::string answers = out.str();
    std::size_t toggles = 0;
    // Moves on by one character after each hit, so the search finds the next answer and not the
    // same one again.
    for (std::size_t at = answers.find("toggle Sound"); at != std::string::npos;
         at = answers.find("toggle Sound", at + 1))
        ++toggles;
    // Two rounds of the outer block times three of the inner one. The "frames 1" belongs to the
    // outer block alone and gives two frames.
    EXPECT_EQ(toggles, 6u) << answers;
    EXPECT_EQ(rt.Clock().Frame(), 2u);
    EXPECT_EQ(driver.Errors(), 0);
}

TEST_F(ScriptDriverTest, UnbalancedBlocksAreErrors) {
    EXPECT_EQ(Run("end\n"), 1);
    EXPECT_TRUE(Has(out.str(), "error end without repeat"));
    out.str("");
    // The missing end can be noticed only when the script is over, and by then the held lines are
    // dropped without running.
    EXPECT_EQ(Run("repeat 2\ntoggle Sound\n"), 1);
    EXPECT_TRUE(Has(out.str(), "error repeat without end"));
    EXPECT_FALSE(Has(out.str(), "toggle Sound")) << "an unfinished block never runs";
    out.str("");
    // One error, not two: a repeat refused for its count does not also complain about a missing
    // end.
    EXPECT_EQ(Run("repeat many\n"), 1);
    EXPECT_TRUE(Has(out.str(), "error repeat needs a count"));
}

// The pattern must cover the whole text and minds upper and lower case: "la" occurs in "Play" but
// does not match it, nor does "play".
TEST_F(ScriptDriverTest, ExpectMatchTakesTheWholeTextAgainstAPattern) {
    struct Case {
        const char* pattern;
        bool matches;
    };
    // The button's label reads "Play".
    const Case cases[] = {
        {"Play", true}, {"P\\w+", true}, {"la", false}, {"(P)lay|x", true}, {"play", false}};
    for (const Case& c : cases) {
        out.str("");
        EXPECT_EQ(Run(std::string("expect-match PlayButton ") + c.pattern + "\n"), c.matches ? 0 : 1)
            << c.pattern << ": " << out.str();
    }
    out.str("");
    // A pattern that cannot be compiled ends as an ordinary error answer and not as an exception
    // out of the driver.
    EXPECT_EQ(Run("expect-match PlayButton (\n"), 1);
    EXPECT_TRUE(Has(out.str(), "error expect-match bad pattern")) << out.str();
    out.str("");
    // Even a pattern that accepts an empty text fails on an object that has no text at all.
    EXPECT_EQ(Run("expect-match Bar .*\n"), 1);
    EXPECT_TRUE(Has(out.str(), "Bar has no text")) << out.str();
}

TEST_F(ScriptDriverTest, QuitStopsTheScriptAndWaitSceneFollowsASwitch) {
    // The last click would be an error, as the battle scene has no such button; a result of 0
    // shows that nothing after quit was run. The wait lets frames pass until the scene asked for
    // by the first click is open.
    EXPECT_EQ(Run("click PlayButton\nwait-scene Battle 1\nexpect-scene Battle\nquit\nclick PlayButton\n"), 0)
        << out.str();
    EXPECT_TRUE(Has(out.str(), "scene Battle\nexpect-scene Battle ok\nquit\n"));
}

}  // namespace
}  // namespace dh
