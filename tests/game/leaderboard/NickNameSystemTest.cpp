// The nickname on the profile screen: shown as stored, stored exactly as typed, and the way back
// to the main menu after it is applied.
#include <gtest/gtest.h>

#include "game/leaderboard/NickNameSystem.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using test::LeaderboardTestWorld;

// Both lookups are dereferenced unchecked, so a scene holding "NameInputField" with an InputField
// must already be active. The reference belongs to that scene, which is why the tests ask for it
// again instead of keeping it.
InputField& Input(LeaderboardTestWorld& world) {
    return *world.Active().FindObject("NameInputField")->Get<InputField>();
}

TEST(NickNameSystemTest, WithoutANicknameThePlaceholderShowsAndTheInputKeepsItsText) {
    LeaderboardTestWorld world;
    world.Open("ProfileScene");
    EXPECT_EQ(world.TextAt("YourNameText").text, "Your name");
    EXPECT_EQ(Input(world).text, "");
}

TEST(NickNameSystemTest, AStoredNicknameShowsAsTypedInTheTextAndTheInput) {
    // The second name is valid colour markup. It has to appear with its tags visible, so the test
    // also wants richText off: with it on, the stored string would be equal but the screen would
    // show only "Red".
    for (const std::string& nickName : {std::string("Дуэлянт"), std::string("<color=#ff0000>Red</color>")}) {
        SCOPED_TRACE(nickName);
        LeaderboardTestWorld world;
        world.prefs.WriteString("_nickName", nickName);
        world.Open("ProfileScene");
        const Text& shown = world.TextAt("YourNameText");
        EXPECT_EQ(shown.text, nickName);
        EXPECT_FALSE(shown.richText);
        EXPECT_EQ(Input(world).text, nickName);
    }
}

TEST(NickNameSystemTest, ApplyingStoresTheTextExactlyAndOpensTheMainMenuAfterTheTransition) {
    // The outer spaces and the characters & and = catch trimming or escaping on the way to the
    // store. The empty string must replace "Old" too, and then the placeholder returns.
    for (const std::string& typed : {std::string("  A&B=C  "), std::string("")}) {
        SCOPED_TRACE("'" + typed + "'");
        LeaderboardTestWorld world;
        world.loaderTime = 0.5f;
        world.prefs.WriteString("_nickName", "Old");
        world.Open("ProfileScene");
        // Typed after opening, because opening fills the input with the stored "Old".
        Input(world).text = typed;
        world.Active().Find<NickNameSystem>()->ApplyNewName();
        EXPECT_EQ(world.prefs.ReadString("_nickName"), typed);
        EXPECT_EQ(world.TextAt("YourNameText").text, typed.empty() ? "Your name" : typed);
        // Twenty frames end inside the 0.5 transition and forty lie beyond it.
        world.Frames(20);
        EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), "ProfileScene") << "the transition plays first";
        world.Frames(20);
        EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), "MainMenu");
    }
}

TEST(NickNameSystemTest, WithoutASceneLoaderTheMenuOpensAtTheEndOfTheFrame) {
    LeaderboardTestWorld world;
    world.Open("ProfileScene");
    Input(world).text = "Ace";
    world.Active().Find<NickNameSystem>()->ApplyNewName();
    world.Frames(1);
    EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), "MainMenu");
    EXPECT_EQ(world.prefs.ReadString("_nickName"), "Ace");
}

}  // namespace
}  // namespace dh
