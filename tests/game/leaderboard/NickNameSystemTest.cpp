// The nickname on the profile screen: shown as stored, stored exactly as typed, and the way back
// to the main menu after it is applied.
#include <gtest/gtest.h>

#include "game/leaderboard/NickNameSystem.h"
#include "game/leaderboard/SavedNickName.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using test::LeaderboardTestWorld;

// The result is dereferenced unchecked, so the profile scene must be open.
InputField& Input(LeaderboardTestWorld& world) {
    return *world.Active().FindObject("NameInputField")->Get<InputField>();
}

TEST(NickNameSystemTest, WithoutANicknameThePlaceholderShowsAndTheInputKeepsItsText) {
    LeaderboardTestWorld world;
    world.Open("ProfileScene");
    EXPECT_EQ(world.TextAt("YourNameText").text, "Your name");
    // With nothing stored the input is left as the scene has it. The placeholder belongs to the
    // text alone and must not turn up as a name to apply.
    EXPECT_EQ(Input(world).text, "");
}

TEST(NickNameSystemTest, AStoredNicknameShowsAsTypedInTheTextAndTheInput) {
    // The second name looks like colour markup. It must appear letter by letter, which is why rich
    // text has to be off on the shown text.
    for (const std::string& nickName : {std::string("Дуэлянт"), std::string("<color=#f00>Red</color>")}) {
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

// A name stored before typing was checked (or written by hand) is mended where it is read: on the
// profile, and in the upload, which the server then takes.
TEST(NickNameSystemTest, AStoredNameThatIsNoValidNameIsMendedWhereItIsRead) {
    struct Case {
        const char* what;
        // Some literals below are split in two because a hex escape takes in every hex digit that
        // follows: the B of "Bo" or the final d would otherwise become part of the byte before it.
        // Only the offending bytes go, so "Top\n\x1B[31mGun" keeps its "[31m", and 30 letters are
        // cut to 24.
        std::string stored, mended;
    } cases[] = {
        {"surrogate", "Ace\xED\xA0\x80", "Ace"},
        {"past U+10FFFF",
         "\xF4\x90\x80\x80"
         "Bo",
         "Bo"},
        {"overlong",
         "C\xE0\x80\x80"
         "d",
         "Cd"},
        {"line break and escape", "Top\n\x1B[31mGun", "Top[31mGun"},
        {"30 letters", std::string(30, 'x'), std::string(24, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeaderboardTestWorld world;
        world.prefs.WriteString("_id", "17000000001234");
        world.prefs.WriteString("_nickName", c.stored);
        world.Open("MainMenu");
        // The menu sends the rank while it opens, so no frame has to pass.
        ASSERT_EQ(world.http.Sent().size(), 1u);
        auto form = UrlEncoding::DecodeForm(world.http.Sent()[0].body);
        // Decoded twice, because the form's single field holds a value that is itself an encoded
        // form.
        ASSERT_TRUE(form && form->size() == 1);
        auto fields = UrlEncoding::DecodeForm((*form)[0].second);
        ASSERT_TRUE(fields && fields->size() == 5);  // id, username, score, avatar, secret
        EXPECT_EQ((*fields)[1].second, c.mended);
        // The mended name is also written back, so the store, the upload and the profile agree.
        EXPECT_EQ(world.prefs.ReadString("_nickName"), c.mended);
        // The count is in bytes, not letters: the surrogate case reports 3, the line break and
        // escape 2, and the 30 letters 6.
        EXPECT_EQ(world.LogCount("nickname: the saved name held " +
                                 std::to_string(c.stored.size() - c.mended.size()) +
                                 " bytes a name may not have (not text, control characters or past 24 "
                                 "letters); it is kept mended"),
                  1);
        world.Open("ProfileScene");
        EXPECT_EQ(world.TextAt("YourNameText").text, c.mended);
        EXPECT_EQ(Input(world).text, c.mended);
    }
}

// An upload the server refuses as malformed (400) is said on the profile, once; other failures
// (a server that is down) are not the name's fault and only logged.
TEST(NickNameSystemTest, ARankUploadRefusedWith400IsSaidOnceOnTheProfile) {
    SavedNickName::TakeRefusalToTell();  // nothing left over from another test
    // 500 comes first and must leave nothing to tell on either visit; 400 then has to show its
    // line on the first visit only.
    for (long status : {500L, 400L}) {
        SCOPED_TRACE(status);
        LeaderboardTestWorld world;
        world.http.SetHttpError(std::string(LeaderboardTestWorld::Base) + "/inapp/updatedb.php", status);
        world.prefs.WriteString("_nickName", "Ace");
        world.Open("MainMenu");
        // Gives the refusal time to arrive while the menu is still open.
        world.Frames(2);
        for (int visit = 0; visit < 2; ++visit) {
            world.Open("ProfileScene");
            // The line is part of the scene on both visits; whether it is active says if there is
            // something to tell.
            Object* line = world.Active().FindObject("NameRefusedText");
            ASSERT_NE(line, nullptr);
            bool said = status == 400 && visit == 0;
            EXPECT_EQ(line->ActiveSelf(), said) << "visit " << visit;
            if (said)
                EXPECT_EQ(world.TextAt("NameRefusedText").text, "The board refused this name");
        }
    }
}

TEST(NickNameSystemTest, ApplyingStoresTheTextExactlyAndOpensTheMainMenuAfterTheTransition) {
    // Outer spaces and form separators are kept as typed. An empty text is stored as well,
    // replacing the old name, and the profile then shows the placeholder.
    for (const std::string& typed : {std::string("  A&B=C  "), std::string("")}) {
        SCOPED_TRACE("'" + typed + "'");
        LeaderboardTestWorld world;
        // Gives the scene a loader whose transition takes half a second. The two checks below
        // bracket its end: still the profile after 20 frames, the menu after 40.
        world.loaderTime = 0.5f;
        world.prefs.WriteString("_nickName", "Old");
        world.Open("ProfileScene");
        Input(world).text = typed;
        world.Active().Find<NickNameSystem>()->ApplyNewName();
        // No frame has passed since the call, so the name is stored and shown at once and does not
        // wait for the transition.
        EXPECT_EQ(world.prefs.ReadString("_nickName"), typed);
        EXPECT_EQ(world.TextAt("YourNameText").text, typed.empty() ? "Your name" : typed);
        world.Frames(20);
        EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), "ProfileScene") << "the transition plays first";
        world.Frames(20);
        EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), "MainMenu");
    }
}

// loaderTime is left unset here, so there is no transition to wait for and a single frame is
// enough to reach the menu.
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
