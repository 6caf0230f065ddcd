#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
namespace {

ProgressEvent ABattle() {
    ProgressEvent e;
    e.number = 17;
    e.fought = 1799999999;
    e.level = 4;
    BattleRecord& r = e.battle;
    r.contentVersion = "0123456789abcdef";
    r.seed = 1234567890123ull;
    r.playerKey = "char42_player";
    r.playerLevel = 2;
    r.enemyKey = "char01_enemy";
    r.strength = 3;
    r.inputs = {{0, 0, true}, {12, 2, true}, {40, 1, false}};
    r.result = {BattleResult::Outcome::Won, 2210, 57, 0, 9};
    return e;
}

ProgressEvent ACase() {
    ProgressEvent e;
    e.kind = ProgressEvent::Kind::Case;
    e.number = 18;
    e.fought = 1799999999;
    e.contentVersion = "0123456789abcdef";
    e.gave = "char05_player";
    return e;
}

// Both forms read back whole, line for line as the leaderboard reads them; anything out of
// shape is refused rather than guessed at.
TEST(ProgressEventTest, TextsReadBackWholeAndAnythingOutOfShapeIsRefused) {
    const std::string battle = ProgressEventText(ABattle());
    EXPECT_EQ(
        battle,
        "battle 2\nnumber 17\nfought 1799999999\ncontent 0123456789abcdef\nseed 1234567890123\nlevel 4\n"
        "player char42_player 2\nenemy char01_enemy 3\ninputs 3 0 0+ 12 2+ 40 1\nresult won 2210 57 0 9\n");
    EXPECT_EQ(ParseProgressEvent(battle), ABattle());
    const std::string kase = ProgressEventText(ACase());
    EXPECT_EQ(kase, "case 1\nnumber 18\nfought 1799999999\ncontent 0123456789abcdef\ngave char05_player\n");
    EXPECT_EQ(ParseProgressEvent(kase), ACase());

    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string refused[] = {
        "",
        battle.substr(0, battle.size() - 1),                           // no last line break
        battle + "\n",                                                 // something after it
        replaced(battle, "battle 2", "battle 1"),                      // the old record form
        replaced(battle, "number 17", "number 0"),                     // numbers start at 1
        replaced(battle, "number 17", "number 017"),                   // only the plain form
        replaced(battle, "number 17", "number 2147483648"),            // past the save's counter
        replaced(battle, "number 17", "number -17"),                   //
        replaced(battle, "fought 1799999999", "fought 253402300800"),  // past year 9999
        replaced(battle, "fought 1799999999\n", ""),                   // a line missing
        replaced(battle, "level 4", "level 26"),                       // no such level index
        replaced(battle, "level 4\n", ""),                             //
        replaced(battle, "seed 1234567890123\nlevel 4", "level 4\nseed 1234567890123"),  // order
        replaced(battle, "inputs 3", "inputs 4"),                      // the record's own checks
        replaced(kase, "gave char05_player", "gave Char05"),           // not a key code
        replaced(kase, "gave char05_player", "gave char05_player x"),  //
        replaced(kase, "content 0123456789abcdef", "content 0123"),    //
        replaced(kase, "case 1", "case 2"),                            //
        kase + "gave char06_player\n",                                 //
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(ParseProgressEvent(text).has_value()) << text;
}

// The seed is a fixed function of the id's bytes and the number: the same in every build (these
// values are what every build must give), different for a neighbouring number or id.
TEST(ProgressEventTest, TheSeedIsFixedAndTellsIdsAndNumbersApart) {
    EXPECT_EQ(ProgressSeed("17999999991234", 1), ProgressSeed("17999999991234", 1));
    std::set<std::uint64_t> seeds;
    for (const char* id : {"", "17999999991234", "17999999991235", "27999999991234"}) {
        for (std::uint64_t number : {1, 2, 3, 1000})
            seeds.insert(ProgressSeed(id, number));
    }
    EXPECT_EQ(seeds.size(), 16u);
    EXPECT_NE(OpponentSeed(ProgressSeed("a", 1)), ProgressSeed("a", 1));
    EXPECT_EQ(ProgressSeed("17999999991234", 1), 4482744351641502438ull);
    EXPECT_EQ(ProgressSeed("", 2147483647), 394052625152200568ull);
}

// The counter and the start snapshot: the first number a save takes keeps its progress as it
// stood then, and only then; numbers go up by one.
TEST(ProgressEventTest, TheFirstNumberKeepsWhereTheProgressStood) {
    MemoryPreferenceStore store;
    const std::vector<std::string> keys = {"char42_player", "char01_player", "char02_player"};
    store.WriteInt("char42_player", 4);
    store.WriteInt("char42_player_xp", 30);
    store.WriteInt("char42_player_lvl", 2);
    store.WriteInt("char02_player", 1);
    store.WriteInt("_winBattlesCount", 12);
    store.WriteInt("_allBattlesCount", 20);
    store.WriteInt("_caseCount", -3);  // a damaged count reads as none
    EXPECT_EQ(TakeProgressNumber(store, keys), 1u);
    const std::string start = store.ReadString(saved::kProgressStart);
    EXPECT_EQ(start, "progress 1\ncases 0\nwins 12\nbattles 20\nchar42_player 4 30 2\nchar02_player 1 0 0\n");
    store.WriteInt("char01_player", 4);
    EXPECT_EQ(TakeProgressNumber(store, keys), 2u);
    EXPECT_EQ(TakeProgressNumber(store, keys), 3u);
    EXPECT_EQ(store.ReadString(saved::kProgressStart), start);
    EXPECT_EQ(store.ReadInt(saved::kProgressNumber), 4);

    std::optional<ProgressSnapshot> read = ParseProgressSnapshot(start);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ProgressSnapshotText(*read), start);
    MemoryPreferenceStore other;
    other.WriteInt("char01_player", 3);  // not in the snapshot: nothing earned
    WriteProgressSnapshot(other, *read, keys);
    EXPECT_EQ(ProgressSnapshotText(other, keys), start);
    for (const char* bad :
         {"progress 1\ncases 0\nwins 1\nbattles 1\nchar42_player 4 0 0\nchar42_player 4 0 0\n",
          "progress 1\ncases 0\nwins 1\nbattles 1\nchar42_player 4 0 26\n",
          "progress 1\ncases 0\nwins 1\nbattles 1\nchar42_player 4 0\n", "progress 1\ncases 0\nwins 1\n",
          "progress 2\ncases 0\nwins 1\nbattles 1\n"})
        EXPECT_FALSE(ParseProgressSnapshot(bad).has_value()) << bad;
}

}  // namespace
}  // namespace dh
