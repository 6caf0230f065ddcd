// The server's judge over the game's own replay: a battle fought as the game fights it is
// accepted, and what the answer names for a duplicate, a changed result, another content version
// and an out-of-shape text is what the game's replay decided.
#include <gtest/gtest.h>

#include <chrono>

#include "game/collection/PreSceneCharacterLoader.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "replay/GameJudge.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh::test {
namespace {

// The first battle of a fresh save on the first map level, as the game would fight and send it.
std::string FirstBattle(const std::string& id, std::int64_t fought) {
    // Declared before the runtime, which is given their addresses: locals are destroyed in reverse
    // order, so the scope ends first, then the runtime, and the store and audio output outlive
    // both.
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime runtime{Runtime::Aside{}};
    Runtime::Scope current(runtime);
    runtime.SetPrefs(&prefs);
    runtime.SetAudio(&audio);
    prefs.WriteInt(saved::kStartingCharacter, saved::kOpenedCardCount);
    std::vector<std::string> enemies;
    for (const Object* enemy : GameContent::Get().EnemyTemplates())
        enemies.push_back(enemy->Get<Fighter>()->CharacterKeyCode);
    const LevelDefinition& level = LevelsContent::Get().Levels().front();
    std::vector<std::string> levelEnemies;
    for (const std::string& key : level.characters)
        levelEnemies.push_back(saved::EnemyKeyOf(key));
    // The seed comes from the player id and the event number, so the 1 here has to match
    // event.number. The opponent is drawn from a second seed derived from it, while the battle
    // takes the seed itself.
    const std::uint64_t seed = ProgressSeed(id, 1);
    RandomGenerator draws(OpponentSeed(seed));
    ProgressEvent event;
    event.number = 1;
    event.fought = fought;
    event.battle = TapThroughBattle(runtime,
                                    {saved::kStartingCharacter,
                                     PreSceneCharacterLoader::DrawOpponent(
                                         draws, prefs, levelEnemies, enemies, saved::kStartingCharacter),
                                     level.strength, seed},
                                    10);
    // Scenes are closed while the scope is still in place and the store and audio output still
    // exist.
    runtime.Scenes().CloseAll();
    return ProgressEventText(event);
}

TEST(GameJudgeTest, TheGamesReplayDecidesAndTheAnswerNamesItsVerdict) {
    std::string error;
    auto judge = GameJudge::Open(GameJudge::DefaultContentDir(), error);
    ASSERT_TRUE(judge) << error;
    ASSERT_FALSE(judge->ContentVersion().empty());
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string id = "1700000000123";
    const std::string event = FirstBattle(id, now - 100);

    JudgedEvent accepted = judge->Judge(id, "", "", event, now);
    // Stops the test on failure, since the duplicate row below needs the progress this judgement
    // returns.
    ASSERT_EQ(accepted.kind, JudgedEvent::Kind::Accepted) << accepted.reason;
    EXPECT_EQ(accepted.verdict, "accepted");
    EXPECT_EQ(accepted.lastNumber, 1u);
    EXPECT_GT(accepted.verifiedScore, 0);

    // Each row departs from the accepted call in one respect. The last is a battle fought like the
    // first, but its seed was made from id 42 while it is judged under the first id, so the seeds
    // disagree.
    struct Case {
        const char* what;
        std::string progress;
        std::string event;
        JudgedEvent::Kind kind;
        const char* verdict;
    };
    // The award claimed is 50 more than the battle gave.
    std::string changed = event;
    // The award is the last field of the text, so it starts after the last space. The substring
    // also holds the closing newline, where stoi stops, and the replacement runs to the end, so
    // the newline is added back: an ending of 30 becomes 80.
    size_t award = changed.rfind(' ') + 1;
    changed.replace(award, std::string::npos, std::to_string(std::stoi(changed.substr(award)) + 50) + "\n");
    std::string otherContent = event;
    // The word and its space are 8 characters, so the offset lands on the version itself; the
    // length cut out is that of the judge's own version.
    otherContent.replace(otherContent.find("content ") + 8, judge->ContentVersion().size(),
                         "0123456789abcdef");
    const Case cases[] = {
        {"the same event again", accepted.progress, event, JudgedEvent::Kind::Duplicate, "duplicate"},
        {"a changed result", "", changed, JudgedEvent::Kind::Refused, "changed-result"},
        {"another content version", "", otherContent, JudgedEvent::Kind::OtherContent, "other-content"},
        {"not an event", "", "battle 2\nnumber x\n", JudgedEvent::Kind::Refused, "malformed"},
        {"another player's seed", "", FirstBattle("42", now - 100), JudgedEvent::Kind::Refused,
         "not-allowed"},
    };
    for (const Case& c : cases) {
        JudgedEvent judged = judge->Judge(id, c.progress, "", c.event, now);
        EXPECT_EQ(judged.kind, c.kind) << c.what << ": " << judged.reason;
        EXPECT_EQ(judged.verdict, c.verdict) << c.what;
        // A duplicate gives back no progress either, so a caller has to keep what it already had.
        EXPECT_TRUE(judged.progress.empty()) << c.what;
    }
}

}  // namespace
}  // namespace dh::test
