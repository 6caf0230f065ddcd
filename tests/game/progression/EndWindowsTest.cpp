#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/common/Fighter.h"
#include "game/common/XPLevelLoader.h"
#include "game/progression/EndWindows.h"
#include "game/support/RewardsTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh::test {
namespace {

// The player's own fighter in these battles; its experience is stored under this key with "_xp"
// added.
constexpr const char* kStarter = "char42_player";

// A store that keeps what it held but refuses every later write, as a browser's full storage
// does: reads go on giving the old values.
class RefusingStore : public MemoryPreferenceStore {
public:
    explicit RefusingStore(PreferenceStore& from) {
        for (const Entry& e : from.All()) {
            if (e.type == KeyType::Int)
                MemoryPreferenceStore::WriteInt(e.key, e.intValue);
            else
                MemoryPreferenceStore::WriteString(e.key, e.stringValue);
        }
    }
    void WriteInt(std::string_view key, int value) override {
        if (InGroup() && refusesAtGroupEnd)
            group_.WriteInt(key, value);
    }
    void WriteString(std::string_view key, std::string_view value) override {
        if (InGroup() && refusesAtGroupEnd)
            group_.WriteString(key, value);
    }
    int ReadInt(std::string_view key) override {
        return Pending(key) ? group_.ReadInt(key) : MemoryPreferenceStore::ReadInt(key);
    }
    std::string ReadString(std::string_view key) override {
        return Pending(key) ? group_.ReadString(key) : MemoryPreferenceStore::ReadString(key);
    }
    KeyType TypeOf(std::string_view key) override {
        return Pending(key) ? group_.TypeOf(key) : MemoryPreferenceStore::TypeOf(key);
    }
    void ClearAll() override {}
    // As the browser's store with its storage full: a group's writes are seen inside the group
    // and lost as a whole when it ends.
    bool refusesAtGroupEnd = false;

protected:
    void CommitGroup() override { group_.ClearAll(); }

private:
    bool Pending(std::string_view key) { return InGroup() && group_.TypeOf(key) != KeyType::Absent; }
    MemoryPreferenceStore group_;
};

// The cover lies over the opponent's icon as its first child, and its fill is the share of the
// four cards still missing.
Image& CoverOf(RewardsTestWorld& world) {
    return *world.Find("WinWindowCharacter").Child(0)->Get<Image>();
}

// --- the real battle: what the fighters' deaths hand to the windows

TEST(EndWindowsBattleTest, AWinRaisesCardAndExperienceBeforeTheWindowsReadThem) {
    RewardsTestWorld world;
    world.OpenBattle();
    world.WinBattle();

    // Read at once, in the moment of the death: the store already holds this win.
    ASSERT_EQ(world.prefs.ReadInt("char01_player"), 1);
    // The store starts without experience, so the value found after one win is the award itself.
    // It varies from 8 to 11, which is why the expected texts below are built from it.
    int award = world.prefs.ReadInt(std::string(kStarter) + "_xp");
    ASSERT_GE(award, 8);
    ASSERT_LE(award, 11);
    // One card of four leaves 1 - 1/4 = 0.75 covered.
    EXPECT_FLOAT_EQ(CoverOf(world).fillAmount, 0.75f);
    EXPECT_EQ(world.ImageOf("WinWindowCharacter").sprite, world.rt.Pictures().Get("char01_icon"));
    EXPECT_EQ(CoverOf(world).sprite, world.rt.Pictures().Get("char01_icon"));
    EXPECT_EQ(world.ImageOf("WinWindowAddonCharacterIcon").sprite, world.rt.Pictures().Get("char01_icon"));
    EXPECT_TRUE(world.Find("NewCharText").ActiveSelf());
    EXPECT_FALSE(world.Find("CharOpenedText").ActiveSelf());

    std::string plus = "+ " + std::to_string(award) + "xp";
    std::string current = "XP: " + std::to_string(award) + " / 50";
    // Both windows are filled whatever the outcome. An award of 10 would read "+ 10xp" and "XP: 10
    // / 50" with the bar at 0.2.
    for (std::string window : {"WinWindow", "LoseWindow"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(world.ImageOf(window + "MyCharacterIcon").sprite, world.rt.Pictures().Get("char42_icon"));
        EXPECT_EQ(world.TextOf(window + "MyCharacterPlusXPText"), plus);
        EXPECT_EQ(world.TextOf(window + "MyCharacterCurrXPText"), current);
        EXPECT_FLOAT_EQ(world.ImageOf(window + "MyCharacterXPBar").fillAmount, float(award) / 50.0f);
        EXPECT_EQ(world.TextOf(window + "MyCharacterLevelText"), "1");
        EXPECT_EQ(world.ImageOf(window + "MyCharacterLevelImage").sprite, world.rt.Pictures().Get("rank_01"));
    }
    // Filling comes before showing: all values above were read from a window that is not open yet.
    EXPECT_FALSE(world.Find("WinWindow").ActiveSelf());
}

TEST(EndWindowsBattleTest, ALossAwardsAThirdAndShowsOnlyTheLoseWindow) {
    RewardsTestWorld world;
    world.OpenBattle();
    world.LoseBattle();
    int award = world.prefs.ReadInt(std::string(kStarter) + "_xp");
    // A third of 8 to 11 lies between 2.67 and 3.67; cut to a whole number that is 2 or 3, whereas
    // rounding up could reach 4.
    EXPECT_TRUE(award == 2 || award == 3) << award;
    EXPECT_EQ(world.TextOf("LoseWindowMyCharacterPlusXPText"), "+ " + std::to_string(award) + "xp");
    // A loss brings experience but no card of the opponent.
    EXPECT_EQ(world.prefs.ReadInt("char01_player"), 0);

    world.Advance(2.0);
    EXPECT_TRUE(world.Shown("LoseWindow"));
    EXPECT_FALSE(world.Find("WinWindow").ActiveSelf());
    EXPECT_EQ(world.prefs.ReadInt("_allBattlesCount"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_winBattlesCount"), 0);
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 0);
}

// The stored three cards become four, so nothing is left to cover and the two captions swap places
// compared with a first card.
TEST(EndWindowsBattleTest, TheFourthCardShowsTheOpenedCharacterWithoutCover) {
    RewardsTestWorld world;
    world.prefs.WriteInt("char01_player", 3);
    world.OpenBattle();
    world.WinBattle();
    EXPECT_EQ(world.prefs.ReadInt("char01_player"), 4);
    EXPECT_FLOAT_EQ(CoverOf(world).ShownFill(), 0.0f);
    EXPECT_FALSE(world.Find("NewCharText").ActiveSelf());
    EXPECT_TRUE(world.Find("CharOpenedText").ActiveSelf());
}

// Counters are written at once, so a battle counts even when the scene is left during the
// wait; the window, the end sound and the ping come 1.8 s later.
TEST(EndWindowsBattleTest, CountersAtOnceWindowSoundAndPing18SecondsLater) {
    struct Case {
        const char* name;
        bool win;
        int wins;
    };
    for (const Case& c : {Case{"win", true, 1}, Case{"loss", false, 0}}) {
        SCOPED_TRACE(c.name);
        RewardsTestWorld world;
        world.prefs.WriteString("_language", "ru");
        // Marks the language detection as done, so that the stored "ru", on which the ping
        // depends, is not replaced at the start.
        world.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
        world.OpenBattle();
        world.Advance(0.5);
        double end = world.Now();
        c.win ? world.WinBattle() : world.LoseBattle();
        const std::string window = c.win ? "WinWindow" : "LoseWindow";

        EXPECT_EQ(world.prefs.ReadInt("_allBattlesCount"), 1);
        EXPECT_EQ(world.prefs.ReadInt("_winBattlesCount"), c.wins);
        // Stops 0.05 s before the window is due; the 0.1 s that follows carries the clock to 1.85
        // s.
        world.Advance(1.75);
        EXPECT_FALSE(world.Find(window).ActiveSelf());
        EXPECT_TRUE(world.PlayTimes("sfx_endwindow").empty());
        EXPECT_TRUE(world.http.Sent().empty());

        world.Advance(0.1);
        EXPECT_TRUE(world.Shown(window));
        ASSERT_EQ(world.PlayTimes("sfx_endwindow").size(), 1u);
        // The wait can end only on a frame, so the sound may come up to one frame of 1/60 s away
        // from 1.8 s.
        EXPECT_NEAR(world.PlayTimes("sfx_endwindow")[0] - end, 1.8, 1.0 / 60 + 1e-6);
        ASSERT_EQ(world.http.Sent().size(), 1u);
        EXPECT_EQ(world.http.Sent()[0].method, "GET");
        EXPECT_NE(world.http.Sent()[0].url.find("/inapp/u.php"), std::string::npos);
        world.Frames(2);
        EXPECT_EQ(world.Find(window).Get<Animator>()->StateName(), "Show");

        // Nothing more comes of the same battle.
        world.Advance(3);
        EXPECT_EQ(world.prefs.ReadInt("_allBattlesCount"), 1);
        EXPECT_EQ(world.PlayTimes("sfx_endwindow").size(), 1u);
    }
}

TEST(EndWindowsBattleTest, OutsideRussianTheEndOfABattleContactsNoServer) {
    RewardsTestWorld world;
    world.prefs.WriteString("_language", "en");
    world.prefs.WriteInt("_firstTimeLanguageDetecting", 1);
    world.OpenBattle();
    world.WinBattle();
    // Well past 1.8 s, so a ping would have been sent by now; the open window proves that the
    // sequence did run.
    world.Advance(2.5);
    EXPECT_TRUE(world.Shown("WinWindow"));
    EXPECT_TRUE(world.http.Sent().empty());
}

TEST(EndWindowsBattleTest, TheWindowsButtonsLeadToTheMapTheMenuAndARematch) {
    struct Case {
        const char* button;
        bool win;
        const char* scene;
    };
    for (const Case& c :
         {Case{"WinWindowMapButton", true, "LevelMap"}, Case{"WinWindowMenuButton", true, "MainMenu"},
          Case{"WinWindowRematchButton", true, "GameScene"}, Case{"LoseWindowMapButton", false, "LevelMap"},
          Case{"LoseWindowMenuButton", false, "MainMenu"},
          Case{"LoseWindowRematchButton", false, "GameScene"}}) {
        SCOPED_TRACE(c.button);
        RewardsTestWorld world;
        world.OpenBattle();
        // A rematch ends in a scene of the same name, so only the lost mark tells a rebuilt battle
        // from one that was never left.
        world.MarkScene();
        c.win ? world.WinBattle() : world.LoseBattle();
        // The buttons belong to windows that open after 1.8 s, so a press any earlier would find
        // them hidden.
        world.Advance(2.0);
        ASSERT_TRUE(world.Press(c.button));
        world.Advance(3.0);
        EXPECT_EQ(world.ActiveName(), c.scene);
        // The rematch builds the battle anew.
        EXPECT_FALSE(world.StillMarked());
    }
}

// The rematch closes the window in the press itself: nothing of it can be pressed again while
// the battle reloads.
TEST(EndWindowsBattleTest, ARematchClosesTheWindowAtOnce) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        RewardsTestWorld world;
        world.OpenBattle();
        world.MarkScene();
        win ? world.WinBattle() : world.LoseBattle();
        world.Advance(2.0);
        std::string window = win ? "WinWindow" : "LoseWindow";
        ASSERT_TRUE(world.Shown(window));
        ASSERT_TRUE(world.Press(window + "RematchButton"));
        EXPECT_FALSE(world.Shown(window));
        world.Frames(1);
        EXPECT_FALSE(world.Shown(window));
        EXPECT_FALSE(world.Find(window + "MenuButton").ActiveInHierarchy());
        EXPECT_TRUE(world.StillMarked());
        world.Advance(3.0);
        EXPECT_FALSE(world.StillMarked());
        EXPECT_EQ(world.ActiveName(), "GameScene");
    }
}

// Nothing the store refused is announced: not a level (a first battle on a full store once
// showed "Level up!" at level 1), not a secret character, not a case.
TEST(EndWindowsBattleTest, AStoreThatRefusesWritesHasNothingAnnounced) {
    for (int round = 0; round < 4; ++round) {
        bool win = round % 2 == 1;
        bool atGroupEnd = round >= 2;
        SCOPED_TRACE(std::string(win ? "win" : "loss") + (atGroupEnd ? ", refused at the group's end" : ""));
        RewardsTestWorld world;
        world.prefs.WriteInt("_winBattlesCount", 30);
        world.prefs.WriteInt("_allBattlesCount", 150);
        RefusingStore refusing(world.prefs);
        refusing.refusesAtGroupEnd = atGroupEnd;
        world.rt.SetPrefs(&refusing);
        world.OpenBattle();
        win ? world.WinBattle() : world.LoseBattle();
        world.Advance(2.5);
        const char* window = win ? "WinWindow" : "LoseWindow";
        ASSERT_TRUE(world.Shown(window));
        EXPECT_FALSE(world.Find(window).FindChild("LevelUpBadge")->ActiveInHierarchy());
        EXPECT_EQ(world.TextOf(std::string(window) + "MyCharacterLevelText"), "1");
        EXPECT_FALSE(world.Find("SecretCharOpenedWindow").ActiveSelf());
        EXPECT_TRUE(world.PlayTimes("sfx_levelup").empty());
    }
    // Forty wins would bring a case with all but certainty.
    for (bool atGroupEnd : {false, true}) {
        RewardsTestWorld world;
        RefusingStore refusing(world.prefs);
        refusing.refusesAtGroupEnd = atGroupEnd;
        world.rt.SetPrefs(&refusing);
        for (int attempt = 0; attempt < 40; ++attempt) {
            world.Open("Outcome");
            {
                PreferenceGroup battleEnd(refusing);
                world.Windows().WinWindowOpen("char01_enemy");
            }
            world.Advance(1.85);
            ASSERT_TRUE(world.Shown("WinWindow"));
            ASSERT_FALSE(world.Find("CaseWindow").ActiveSelf())
                << "win " << attempt << (atGroupEnd ? ", at the end" : "");
        }
    }
}

// Counters and levels at the ends of an int (an edited save): the battle starts with stats held
// in range, and its rewards stop at the largest int instead of overflowing.
TEST(EndWindowsBattleTest, ATamperedSaveGivesABattleInRangeAndRewardsHeldThere) {
    const int most = std::numeric_limits<int>::max();
    RewardsTestWorld world;
    world.prefs.WriteInt(std::string(kStarter) + "_lvl", 100000000);
    world.prefs.WriteInt(std::string(kStarter) + "_xp", most);
    for (const char* key : {"char01_player", "_allBattlesCount", "_winBattlesCount", "_caseCount"})
        world.prefs.WriteInt(key, most);
    Scene& battle = world.OpenBattle();
    const PlayerFighter* player = battle.Find<PlayerFighter>();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->PlayerHealth, 0);
    EXPECT_LT(player->PlayerHealth, 100000);
    world.WinBattle();
    world.Advance(2.5);
    EXPECT_TRUE(world.Shown("WinWindow"));
    for (const char* key : {"char01_player", "_allBattlesCount", "_winBattlesCount", "_caseCount"})
        EXPECT_EQ(world.prefs.ReadInt(key), most) << key;
    EXPECT_EQ(world.prefs.ReadInt(std::string(kStarter) + "_xp"), most);
    EXPECT_EQ(world.TextOf("WinWindowMyCharacterLevelText"), "26");
}

// --- the windows alone, in a scene without fighters

TEST(EndWindowsTest, PlusTextExperienceTextBarLevelAndBadgeAfterALevelUp) {
    RewardsTestWorld world;
    world.prefs.WriteInt(std::string(kStarter) + "_xp", 45);
    Scene& scene = world.Open("Outcome");
    int gained = scene.Find<XPLevelLoader>()->AddCharacterXPByKeyCode(kStarter, 10);
    EXPECT_EQ(gained, 1);
    world.Windows().SetXPLevelInWindows(kStarter, 10, gained);
    for (std::string window : {"WinWindow", "LoseWindow"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(world.TextOf(window + "MyCharacterPlusXPText"), "+ 10xp");
        EXPECT_EQ(world.TextOf(window + "MyCharacterCurrXPText"), "XP: 5 / 100");
        EXPECT_FLOAT_EQ(world.ImageOf(window + "MyCharacterXPBar").fillAmount, 0.05f);
        EXPECT_EQ(world.TextOf(window + "MyCharacterLevelText"), "2");
        EXPECT_EQ(world.ImageOf(window + "MyCharacterLevelImage").sprite, world.rt.Pictures().Get("rank_02"));
    }
}

// Only an award that crosses a level's threshold shows the badge in both windows and rings the
// level-up sound once the window is up.
TEST(EndWindowsTest, ALevelUpShowsItsBadgeAndRingsItsSound) {
    struct Case {
        int xpBefore, award;
        bool win, levelUp;
    } cases[] = {{45, 10, true, true}, {30, 10, true, false}, {49, 1, false, true}, {0, 3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xpBefore) + " + " + std::to_string(c.award));
        RewardsTestWorld world;
        world.prefs.WriteInt(std::string(kStarter) + "_xp", c.xpBefore);
        Scene& scene = world.Open("Outcome");
        int gained = scene.Find<XPLevelLoader>()->AddCharacterXPByKeyCode(kStarter, c.award);
        world.Windows().SetXPLevelInWindows(kStarter, c.award, gained);
        if (c.win)
            world.Windows().WinWindowOpen("char05_enemy");
        else
            world.Windows().LoseWindowOpen();
        world.Advance(1.7);
        EXPECT_TRUE(world.PlayTimes("sfx_levelup").empty());
        world.Advance(1.0);
        const char* window = c.win ? "WinWindow" : "LoseWindow";
        ASSERT_TRUE(world.Shown(window));
        Object* badge = world.Find(window).FindChild("LevelUpBadge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->ActiveInHierarchy(), c.levelUp);
        EXPECT_EQ(world.PlayTimes("sfx_levelup").size(), c.levelUp ? 1u : 0u);
    }
}

// Each kind of window has its own wait. The second win call falls into the first one's wait and is
// dropped, and so is the second lose call, but a lose call during a win's wait still counts: two
// battles, one win and two sounds, at about 1.8 s and 2.8 s.
TEST(EndWindowsTest, ASecondOpeningCallDuringTheWaitCountsNothingTwice) {
    RewardsTestWorld world;
    world.Open("Outcome");
    world.Windows().WinWindowOpen("char05_enemy");
    world.Advance(1.0);
    world.Windows().WinWindowOpen("char05_enemy");
    world.Windows().LoseWindowOpen();
    world.Windows().LoseWindowOpen();
    world.Advance(3.0);
    EXPECT_EQ(world.prefs.ReadInt("_allBattlesCount"), 2);  // one win sequence, one lose sequence
    EXPECT_EQ(world.prefs.ReadInt("_winBattlesCount"), 1);
    EXPECT_EQ(world.PlayTimes("sfx_endwindow").size(), 2u);
}

TEST(EndWindowsTest, AboutOneWinInFiveBringsACase) {
    RewardsTestWorld world;
    world.Open("Outcome");
    // The scene's own component is used only as a pattern; its copies refer to the same window
    // objects, which is why those are watched here.
    const EndWindows& authored = world.Windows();
    Object& winWindow = world.Find("WinWindow");
    Object& caseWindow = world.Find("CaseWindow");
    // Every battle scene brings its own outcome windows: fresh copies of the authored component
    // stand in for ten battles ending in the same frame, without building the scene again.
    constexpr int kRounds = 300;
    constexpr int kBattles = 10;
    int cases = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both windows are shared by all rounds, so they are hidden first; otherwise the checks
        // below could pass on what an earlier round left open.
        winWindow.SetActive(false);
        caseWindow.SetActive(false);
        int before = world.prefs.ReadInt("_caseCount");
        std::vector<Object*> battles;
        for (int i = 0; i < kBattles; ++i) {
            Object& battle = world.Active().NewObject("Battle" + std::to_string(i));
            // Ten separate components are needed because one component drops a second win call
            // during its wait.
            battle.Add<EndWindows>(authored).WinWindowOpen("char05_enemy");
            battles.push_back(&battle);
        }
        world.Advance(1.85);
        ASSERT_TRUE(winWindow.ActiveSelf());
        int won = world.prefs.ReadInt("_caseCount") - before;
        ASSERT_GE(won, 0);
        ASSERT_LE(won, kBattles);
        // A battle without a case hides the case window, so with several in one frame only a
        // round without any case says for sure how it ends.
        if (won == 0) {
            // At one in five, a round of ten goes without a case with a chance of 0.8^10, about
            // 0.107, so some 32 of the 300 rounds reach this check.
            ASSERT_FALSE(caseWindow.ActiveSelf());
        }
        cases += won;
        // Removed so that finished copies do not pile up over the rounds.
        for (Object* battle : battles)
            world.Active().Destroy(battle);
    }
    // 600 expected of 3000, with a standard deviation of 22: the band is three of them either
    // side, which one in four (750) or one in six (500) would miss.
    EXPECT_GE(cases, 535);
    EXPECT_LE(cases, 665);
    // No win may be lost when ten end in one frame: 300 * 10 = 3000.
    EXPECT_EQ(world.prefs.ReadInt("_winBattlesCount"), kRounds * kBattles);
}

TEST(EndWindowsTest, TheNewLevelWindowNeedsThreeOpenedCharactersOfALevelNotYetOpened) {
    struct Case {
        const char* name;
        int opened;
        bool wasLevelOpened;
        bool shown;
    };
    const std::vector<std::string> keys = {"char01_player", "char02_player", "char03_player",
                                           "char04_player"};
    for (const Case& c :
         {Case{"two opened", 2, false, false}, Case{"three opened", 3, false, true},
          Case{"all four opened", 4, false, true}, Case{"level already opened", 3, true, false}}) {
        SCOPED_TRACE(c.name);
        RewardsTestWorld world;
        world.level = {keys, c.wasLevelOpened};
        for (int i = 0; i < int(keys.size()); ++i)
            world.prefs.WriteInt(keys[i], i < c.opened ? 4 + i : 3);
        world.Open("Outcome");
        world.Windows().WinWindowOpen("char01_enemy");
        world.Advance(1.85);
        EXPECT_EQ(world.ShownInTurn("NewLevelWindow"), c.shown);
        EXPECT_EQ(world.LogStartingWith("thatLevelOpenedCharsCount "),
                  std::vector<std::string>{"thatLevelOpenedCharsCount " + std::to_string(c.opened)});
    }
}

// The victory card counts the defeated fighter's cards as "n / 4", and shows its "+1" only
// while a card still brings the fighter nearer: not on a rematch against one opened before.
TEST(EndWindowsTest, TheVictoryCardCountsCardsAndShowsTheirGainOnlyWhileItCounts) {
    struct Case {
        int cardsAfterWin;
        const char* shown;
        bool plusOne;
    } cases[] = {
        {1, "1 / 4", true}, {3, "3 / 4", true}, {4, "4 / 4", true}, {5, "4 / 4", false}, {9, "4 / 4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cardsAfterWin);
        RewardsTestWorld world;
        world.prefs.WriteInt("char01_player", c.cardsAfterWin);
        world.Open("Outcome");
        world.Windows().WinWindowOpen("char01_enemy");
        world.Advance(1.85);
        EXPECT_EQ(world.TextOf("WinWindowCardCountText"), c.shown);
        EXPECT_EQ(world.Find("CardReward").ActiveSelf(), c.plusOne);
    }
}

// The level box is optional: without it the win window must still open, while the count and its
// log line are left out.
TEST(EndWindowsTest, WithoutALevelBoxTheWinSkipsTheLevelCount) {
    RewardsTestWorld world;
    world.withLevelBox = false;
    world.Open("Outcome");
    world.Windows().WinWindowOpen("char01_enemy");
    world.Advance(1.85);
    EXPECT_TRUE(world.Shown("WinWindow"));
    EXPECT_FALSE(world.Find("NewLevelWindow").ActiveSelf());
    EXPECT_TRUE(world.LogStartingWith("thatLevelOpenedCharsCount").empty());
}

TEST(EndWindowsTest, AnnouncementsCloseByTheirOwnButtons) {
    RewardsTestWorld world;
    world.prefs.WriteInt("_winBattlesCount", 29);
    world.level = {{"char01_player", "char02_player", "char03_player"}, false};
    for (const char* key : {"char01_player", "char02_player", "char03_player"})
        world.prefs.WriteInt(key, 4);
    world.Open("Outcome");
    world.Windows().WinWindowOpen("char01_enemy");
    world.Advance(1.85);
    // One at a time, in the order they were won, each over the outcome window.
    for (const char* window : {"SecretCharOpenedWindow", "NewLevelWindow"}) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(world.ShownInTurn(window));
        EXPECT_FALSE(world.Find("NewLevelWindow").ActiveSelf() &&
                     world.Find("SecretCharOpenedWindow").ActiveSelf())
            << "never two at once";
        EXPECT_TRUE(world.Press(std::string(window) + "CloseButton"));
        EXPECT_FALSE(world.Find(window).ActiveSelf());
        world.Frames(1);
    }
    // Wins go on until one brings a case.
    for (int attempt = 0; attempt < 60 && !world.Find("CaseWindow").ActiveSelf(); ++attempt) {
        world.Open("Outcome");
        world.Windows().WinWindowOpen("char01_enemy");
        world.Advance(1.85);
    }
    ASSERT_TRUE(world.Shown("CaseWindow"));
    EXPECT_TRUE(world.Press("CaseWindowCloseButton"));
    EXPECT_FALSE(world.Find("CaseWindow").ActiveSelf());
    EXPECT_TRUE(world.Shown("WinWindow"));
}

}  // namespace
}  // namespace dh::test
