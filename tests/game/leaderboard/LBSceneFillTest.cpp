// The leaderboard screen as the two reads fill it: placeholders first, then the top list line by
// line and the player's own row and position, with the server's texts shown exactly as sent.
#include <gtest/gtest.h>

#include <set>

#include "game/leaderboard/LBMarkupEscape.h"
#include "game/leaderboard/LBSceneFill.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMarkup.h"

namespace dh {
namespace {

using test::LeaderboardTestWorld;

const std::string kTopUrl = std::string(LeaderboardTestWorld::Base) + "/inapp/toplist.php";
// The player's id completes this address, so an answer is found only when the id in the store
// equals the one appended in Board::Open.
const std::string kRankUrl = std::string(LeaderboardTestWorld::Base) + "/inapp/getrank.php?id=";

// A placeholder row: "#-", some avatar, "- power", "-".
bool IsPlaceholder(const std::string& row) {
    // Row joins position, avatar, score and name with " | ". The last 14 characters are the score
    // and name cells, " | - power | -". An "(empty)" row fails the first test, so the && stops
    // before substr, where size() - 14 would wrap around on a short row.
    return row.rfind("#- | ", 0) == 0 && row.find(" | ? | ") == std::string::npos &&
           row.substr(row.size() - 14) == " | - power | -";
}

// A leaderboard world whose player has the id "123". Tests write further preferences after
// constructing it and before Open, because the scene reads them as it fills.
struct Board {
    LeaderboardTestWorld world;
    explicit Board(int rows = 5) {
        world.rows = rows;
        world.prefs.WriteString("_id", "123");
    }
    // Both answers are registered before the scene opens, since the scene sends its reads by
    // itself. The two frames afterwards give the answers time to arrive and be shown.
    void Open(const std::string& topList, const std::string& ownRank = "1=1") {
        world.http.SetSuccess(kTopUrl, topList);
        world.http.SetSuccess(kRankUrl + "123", ownRank);
        world.Open("LeaderboardScene");
        world.Frames(2);
    }
};

TEST(LBSceneFillTest, EveryRowStartsAsAPlaceholderWithItsOwnDraw) {
    Board board(10);
    board.world.Open("LeaderboardScene");  // no answers: both reads stay out
    std::set<std::string> avatars;
    // Row -1 is the player's own row, and the top list rows count from 0.
    for (int i = -1; i < 10; ++i) {
        std::string row = board.world.Row(i);
        EXPECT_TRUE(IsPlaceholder(row)) << row;
        // The avatar is the single character at index 5, right after "#- | ".
        avatars.insert(row.substr(5, 1));
    }
    // Eleven rows are drawn. With four avatars drawn evenly, all eleven would agree about once in
    // a million runs, so one repeated value points to a shared draw.
    EXPECT_GT(avatars.size(), 1u) << "each placeholder draws its avatar anew";
    // The text carries colour tags around its numbers, and Strip leaves the words a player reads.
    EXPECT_EQ(TextMarkup::Strip(board.world.TextAt("MainText").text), "You are #- on the board\nPlayers: #-");
}

// Rows past the answer's players show nothing rather than placeholders that look like players.
TEST(LBSceneFillTest, TopListLinesFillRowsInOrderUntilTheFirstUnusableLineAndTheRestStayEmpty) {
    // One top list body and the rows it must produce. Rows beyond the end of filled are expected
    // to be empty.
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> filled;  // rows 0.. that show data; the rest are empty
    };
    // A usable line has at least four fields, and its second is a whole number from 0 to 3, the
    // avatars of this world. Fields after the fourth are dropped, and an empty name is allowed.
    // The first bad line ends the list: with "x" as Bo's avatar, the good line for Cy is not shown
    // either. The position is the one sent, not the row's index, so "7=1=5=" puts #7 in the first
    // row. Position, score and name are each cut to 32 characters, the last being the ellipsis.
    const std::vector<Case> cases = {
        {"three lines",
         "1=2=380=Ace\n2=0=150=Bo\n3=3=90=Cy",
         {"#1 | 2 | 380 power | Ace", "#2 | 0 | 150 power | Bo", "#3 | 3 | 90 power | Cy"}},
        {"a trailing line feed",
         "1=2=380=Ace\n2=0=150=Bo\n",
         {"#1 | 2 | 380 power | Ace", "#2 | 0 | 150 power | Bo"}},
        {"a letter as avatar", "1=2=380=Ace\n2=x=150=Bo\n3=3=90=Cy", {"#1 | 2 | 380 power | Ace"}},
        {"an avatar past the catalogue", "1=4=380=Ace", {}},
        {"a negative avatar", "1=-1=380=Ace", {}},
        {"three fields", "1=2=380", {}},
        {"a fifth field", "1=2=380=Ace=extra=more", {"#1 | 2 | 380 power | Ace"}},
        {"white space around the avatar", "1= 3\t=380=Ace", {"#1 | 3 | 380 power | Ace"}},
        {"an empty name", "7=1=5=", {"#7 | 1 | 5 power | "}},
        {"a name of 32 letters stays whole",
         "1=2=380=" + std::string(32, 'N'),
         {"#1 | 2 | 380 power | " + std::string(32, 'N')}},
        {"a longer name is cut with an ellipsis",
         "1=2=380=" + std::string(33, 'N') + "\n2=0=150=Bo",
         {"#1 | 2 | 380 power | " + std::string(31, 'N') + "\u2026", "#2 | 0 | 150 power | Bo"}},
        {"a megabyte name, position and score",
         std::string(1 << 20, '9') + "=2=" + std::string(1 << 20, '8') + "=" + std::string(1 << 20, 'Z'),
         {"#" + std::string(31, '9') + "\u2026 | 2 | " + std::string(31, '8') + "\u2026 power | " +
          std::string(31, 'Z') + "\u2026"}},
        {"lines ended by CR LF",
         "1=2=380=Ace\r\n2=0=150=Bo\r\n",
         {"#1 | 2 | 380 power | Ace", "#2 | 0 | 150 power | Bo"}},
        {"an empty body", "", {}},
        {"an empty first line", "\n1=2=380=Ace", {}},
        {"no data", "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each body, so rows and log lines of an earlier case cannot satisfy this
        // one.
        Board board;
        board.Open(c.body);
        // Five is the row count Board sets up by default.
        for (int i = 0; i < 5; ++i) {
            std::string row = board.world.Row(i);
            if (i < int(c.filled.size()))
                EXPECT_EQ(row, c.filled[std::size_t(i)]) << "row " << i;
            else
                EXPECT_EQ(row, "(empty)") << "row " << i;
        }
        // The log takes the body as it came, even when none of its lines could be shown.
        EXPECT_TRUE(board.world.Logged(c.body)) << "a successful body is logged";
    }
}

TEST(LBSceneFillTest, MoreLinesThanRowsFillEveryRowAndIgnoreTheRest) {
    // Three rows meet five lines, so the lines for D and E have nowhere to go.
    Board board(3);
    board.Open("1=0=9=A\n2=1=8=B\n3=2=7=C\n4=3=6=D\n5=0=5=E");
    EXPECT_EQ(board.world.Row(0), "#1 | 0 | 9 power | A");
    EXPECT_EQ(board.world.Row(2), "#3 | 2 | 7 power | C");
    // Objects are numbered from 1, so LBSlot4 would be Row(3). The list must not create a row for
    // it.
    EXPECT_FALSE(board.world.Active().FindObject("LBSlot4"));
}

TEST(LBSceneFillTest, OwnRowShowsTheServersPositionWithThePlayersOwnData) {
    Board board;
    // The own row mixes two sources: the avatar, name and score come from the player's store, and
    // only the position comes from the server.
    board.world.prefs.WriteInt("_currentCharAvatarNumber", 3);
    board.world.prefs.WriteString("_nickName", "Ace");
    // The screen's own score component recomputes this from the (empty) experience.
    board.Open("-", "17=2451");
    // In "17=2451" the first number is the position and the second the count of players. The line
    // feed joins the name to the separate text under it.
    EXPECT_EQ(board.world.Row(-1), "#17 | 3 | 0 power | Ace\n(you)");
    EXPECT_EQ(TextMarkup::Strip(board.world.TextAt("MainText").text),
              "You are #17 on the board\nPlayers: #2451");
    EXPECT_TRUE(board.world.Logged("GetWWWYourProfileLB17=2451"));
    EXPECT_TRUE(board.world.Logged("17=2451"));
}

// Both numbers must be valid before either is used: "17=" has a good position, yet the row and the
// bottom text keep "#-". White space around a number is dropped and a third field is ignored.
// 99999999999999999999 is refused because an int ends at 2147483647.
TEST(LBSceneFillTest, OwnRankIsShownOnlyForTwoWholeNumbers) {
    struct Case {
        const char* what;
        std::string body;
        std::string position;
        std::string mainText;
    };
    const std::string untouched = "You are #- on the board\nPlayers: #-";
    const Case cases[] = {
        {"no separator", "17", "#-", untouched},
        {"a third field", "17=2451=x", "#17", "You are #17 on the board\nPlayers: #2451"},
        {"a line feed after it", "17=2451\n", "#17", "You are #17 on the board\nPlayers: #2451"},
        {"white space around them", " 17 =\t2451", "#17", "You are #17 on the board\nPlayers: #2451"},
        {"seven digits", "1234567=7654321", "#1234567", "You are #1234567 on the board\nPlayers: #7654321"},
        {"not on the board", "-=2451", "#-", untouched},
        {"no count", "17=", "#-", untouched},
        {"a fraction", "17.5=2451", "#-", untouched},
        {"a sign", "-17=2451", "#-", untouched},
        {"letters after the digits", "17=2451abc", "#-", untouched},
        {"past every int", "17=99999999999999999999", "#-", untouched},
        {"a megabyte of digits", std::string(1 << 20, '7') + "=1", "#-", untouched},
        {"empty", "", "#-", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        // The top list is "-", which fills no row, so only the rank's body varies.
        board.Open("-", c.body);
        // The position is compared as it stands, while MainText has to lose its colour tags first.
        EXPECT_EQ(board.world.TextAt("YourProfileLBSlot/PositionText").text, c.position);
        EXPECT_EQ(TextMarkup::Strip(board.world.TextAt("MainText").text), c.mainText);
    }
}

// No nickname is written here. The line under the name is a text of its own and must still say
// whose row this is.
TEST(LBSceneFillTest, AnEmptyNicknameGivesAnEmptyFirstLine) {
    Board board;
    board.Open("-", "3=10");
    EXPECT_EQ(board.world.TextAt("YourProfileLBSlot/ProfileNameText").text, "");
    EXPECT_EQ(board.world.TextAt("YourProfileLBSlot/NameAddonText").text, "(you)");
}

TEST(LBSceneFillTest, ASavedAvatarNumberOutsideTheCatalogueKeepsTheOwnPlaceholder) {
    Board board;
    // 4 is the first number past this world's avatars, 0 to 3. It holds back the whole own fill:
    // the valid rank "17=2451" reaches neither the row nor the bottom text.
    board.world.prefs.WriteInt("_currentCharAvatarNumber", 4);
    board.Open("-", "17=2451");
    EXPECT_EQ(board.world.Row(-1), "#- | 0 | - power | -");
    EXPECT_EQ(TextMarkup::Strip(board.world.TextAt("MainText").text), "You are #- on the board\nPlayers: #-");
}

TEST(LBSceneFillTest, FailedReadsLeaveTheRowsEmptyAndTheOwnRowItsPlaceholder) {
    Board board;
    // The body is a well-formed line on purpose: the status alone must keep it off the screen.
    board.world.http.SetHttpError(kTopUrl, 500, "1=2=380=Ace");
    board.world.http.SetConnectionFailure(kRankUrl + "123");
    board.world.prefs.WriteString("_nickName", "Ace");
    board.world.Open("LeaderboardScene");
    board.world.Frames(2);
    // One line for each failed read, whether the server answered with an error or was not reached.
    // The spelling is that of the logged text and must match it.
    EXPECT_EQ(board.world.LogCount("www error leadorboard"), 2);
    EXPECT_FALSE(board.world.Logged("1=2=380=Ace")) << "an error body is not shown or logged";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board.world.Row(i), "(empty)") << "row " << i;
    // The own row keeps the player's own data with "-" as the position.
    EXPECT_EQ(board.world.Row(-1), "#- | 0 | 0 power | Ace\n(you)");
    EXPECT_EQ(TextMarkup::Strip(board.world.TextAt("MainText").text), "You are #- on the board\nPlayers: #-");
}

TEST(LBSceneFillTest, MarkupFromTheServerIsShownAsSentAndStylesNothing) {
    Board board;
    // "=" separates the fields, so the tags a server can slip in are the ones without it.
    board.Open("<b>1</b>=2=<b>9</b></color>=<b>Evil</b></color>", "<b>5</b>=</color><b>8");
    // Position and name are drawn with rich text off, so tags in them are plain characters and
    // need no escaping.
    const Text& name = board.world.TextAt("LBSlot1/ProfileNameText");
    const Text& position = board.world.TextAt("LBSlot1/PositionText");
    EXPECT_FALSE(name.richText);
    EXPECT_FALSE(position.richText);
    EXPECT_EQ(name.text, "<b>Evil</b></color>");
    EXPECT_EQ(position.text, "#<b>1</b>");
    EXPECT_FALSE(board.world.TextAt("YourProfileLBSlot/ProfileNameText").richText);
    EXPECT_FALSE(board.world.TextAt("YourProfileLBSlot/NameAddonText").richText);

    // The score and the numbers at the bottom sit inside our own colours: the server's tags stay
    // visible text there, end none of our colours and make nothing bold.
    const Text& score = board.world.TextAt("LBSlot1/CSText");
    // Parsing below means something only if the score is drawn as rich text.
    ASSERT_TRUE(score.richText);
    EXPECT_EQ(board.world.Row(0), "#<b>1</b> | 2 | <b>9</b></color> power | <b>Evil</b></color>");
    Color green;
    Color::FromHex("#7ecc49", green);
    // White is the starting colour, so a green span can only come from our own tag around the
    // score.
    auto spans = TextMarkup::Parse(score.text, true, Color::White(), false);
    // Exactly two spans: the whole score in green, then " power". If the server's </color> worked
    // as a tag, the green would end early and the first span would lose the text looked for below.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].color, green);
    EXPECT_FALSE(spans[0].bold);
    // The search leaves out the "<", so it does not depend on how the span holds that character.
    EXPECT_NE(spans[0].text.find("/color>"), std::string::npos);
    EXPECT_EQ(spans[1].text, " power");

    // The spans are joined again to compare the full wording after each was checked for bold.
    std::string shown;
    for (const TextSpan& span :
         TextMarkup::Parse(board.world.TextAt("MainText").text, true, Color::White(), false)) {
        EXPECT_FALSE(span.bold) << span.text;
        shown += span.text;
    }
    // An own rank with tags is no pair of whole numbers: the placeholders stay.
    EXPECT_EQ(shown, "You are #- on the board\nPlayers: #-");
}

}  // namespace
}  // namespace dh
