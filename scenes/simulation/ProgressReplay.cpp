/*
 * Decides whether a player's next progress event is what the game itself would have produced, and
 * advances the stored progress by it. Apply reads the stored text or the starting snapshot, makes
 * the cheap checks of shape, content, number and time, and then loads the progress into a store in
 * memory where the game's own code repeats the battle or the case. A mismatch ends in Refused,
 * which reports the state before the event. An accepted event yields a new text from VerifiedText,
 * which the caller passes to the next call, where ParseVerified reads it back.
 */
#include "scenes/simulation/ProgressReplay.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "game/battle/BattleRecorder.h"
#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/PreSceneCharacterLoader.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "game/common/TextFields.h"
#include "game/common/XPLevelLoader.h"
#include "game/leaderboard/LBScoreSystem.h"
#include "game/progression/CaseOpenSystem.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "scenes/common/SecretFeats.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/simulation/BattleReplay.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh {

namespace {

// The server's text for a player, one line per field in this order, then the snapshot:
//   verified 1
//   last 17                        the last accepted number
//   fought 1799999999              its time
//   score 2400                     the score of the progress (the leaderboard score rule)
//   baseline 1200                  the score of the starting point
//   rematch 2 char11_enemy         the level and opponent of the last event, when it was a
//                                  battle (the outcome window's rematch may fight them again);
//                                  "rematch -" else
//   progress 1 ...                 ProgressSnapshotText of the progress after the last event
constexpr std::string_view kVerifiedHead = "verified 1";

// The player's progress as of the last accepted event. Score and baseline are kept apart and
// subtracted only when a score is reported, so the baseline can be carried unchanged from event to
// event.
struct Verified {
    std::uint64_t last = 0;
    std::optional<std::int64_t> fought;  // none before the first accepted event
    int score = 0;
    int baseline = 0;
    struct Battle {
        int level = 0;
        std::string enemy;
    };
    std::optional<Battle> rematch;
    ProgressSnapshot snapshot;
};

// ParseVerified reads the lines strictly in this order, so a field added or moved here has to be
// added or moved there too.
std::string VerifiedText(const Verified& v) {
    return std::string(kVerifiedHead) + "\nlast " + std::to_string(v.last) + "\nfought " +
           std::to_string(v.fought.value_or(0)) + "\nscore " + std::to_string(v.score) + "\nbaseline " +
           std::to_string(v.baseline) + "\nrematch " +
           (v.rematch ? std::to_string(v.rematch->level) + " " + v.rematch->enemy : std::string("-")) + "\n" +
           ProgressSnapshotText(v.snapshot);
}

// Reads one line of exactly a name and a number within [least, most]; "score 2400 x" fails on the
// extra word. The line is taken off the text even when it does not fit, so a failure has to end
// the parse, as the chained tests in ParseVerified do.
template <class T>
bool Field(std::string_view& text, std::string_view name, T& out, T least, T most) {
    std::string_view line, word, value;
    if (!text_fields::TakeLine(text, line))
        return false;
    text_fields::Words words(line);
    return words.Next(word) && word == name && words.Next(value) && words.AtEnd() &&
           text_fields::Number(value, out, least, most);
}

// Accepts a text only as a whole: one bad line gives nullopt and no partly filled result. The
// least "last" is 1 because a text is written only after an event was accepted.
std::optional<Verified> ParseVerified(std::string_view text) {
    Verified v;
    std::string_view head;
    std::int64_t fought = 0;
    if (!text_fields::TakeLine(text, head) || head != kVerifiedHead ||
        !Field<std::uint64_t>(text, "last", v.last, 1, kMostProgressNumber) ||
        !Field<std::int64_t>(text, "fought", fought, 0, kMostFoughtTime) ||
        !Field(text, "score", v.score, 0, INT_MAX) || !Field(text, "baseline", v.baseline, 0, INT_MAX))
        return std::nullopt;
    // Set for every stored text, even when the time is 0. It stays empty only for progress built
    // from a starting snapshot, and Apply then has no earlier event to measure a battle's duration
    // against.
    v.fought = fought;
    std::string_view line, word, enemy;
    if (!text_fields::TakeLine(text, line))
        return std::nullopt;
    text_fields::Words words(line);
    if (!words.Next(word) || word != "rematch" || !words.Next(word))
        return std::nullopt;
    // A lone "-" leaves rematch empty. The test for the end of the line below serves both forms,
    // so extra words after either are refused.
    if (word != "-") {
        Verified::Battle last;
        if (!text_fields::Number(word, last.level, 0, saved::kMaxLevelIndex) || !words.Next(enemy) ||
            !text_fields::IsKeyCode(enemy))
            return std::nullopt;
        last.enemy = std::string(enemy);
        v.rematch = std::move(last);
    }
    if (!words.AtEnd())
        return std::nullopt;
    std::optional<ProgressSnapshot> snapshot = ParseProgressSnapshot(text);
    if (!snapshot)
        return std::nullopt;
    v.snapshot = std::move(*snapshot);
    return v;
}

// What a save holds before its first battle: the starting character, opened.
ProgressSnapshot FreshProgress() {
    ProgressSnapshot fresh;
    fresh.characters.push_back({saved::kStartingCharacter, saved::kOpenedCardCount, 0, 0});
    return fresh;
}

// Takes the number and score from the state before the event, since a refused event changes
// neither. The progress text is not set here; only the accepted path of Apply fills it.
EventOutcome Refused(EventVerdict verdict, std::string reason, const Verified& now) {
    EventOutcome outcome;
    outcome.verdict = verdict;
    outcome.reason = std::move(reason);
    outcome.lastNumber = now.last;
    // On a first event the baseline may be known while score is still 0: with a baseline of 1200
    // the difference is -1200, which is raised to 0.
    outcome.verifiedScore = std::max(0, now.score - now.baseline);
    return outcome;
}

std::string ResultText(const BattleResult& r) {
    return std::string(OutcomeName(r.outcome)) + " in " + std::to_string(r.frames) + " frames, health " +
           std::to_string(r.playerHealth) + "/" + std::to_string(r.enemyHealth) + ", award " +
           std::to_string(r.award);
}

}  // namespace

const char* VerdictName(EventVerdict verdict) {
    switch (verdict) {
        case EventVerdict::Accepted:
            return "accepted";
        case EventVerdict::Malformed:
            return "malformed";
        case EventVerdict::OtherContent:
            return "other-content";
        case EventVerdict::Duplicate:
            return "duplicate";
        case EventVerdict::OutOfOrder:
            return "out-of-order";
        case EventVerdict::TooFast:
            return "too-fast";
        case EventVerdict::NotAllowed:
            return "not-allowed";
        case EventVerdict::ChangedResult:
            return "changed-result";
    }
    return "malformed";
}

// A text that does not parse scores 0, and so does the empty text of a player without an accepted
// event.
int VerifiedScore(std::string_view progress) {
    std::optional<Verified> v = ParseVerified(progress);
    return v ? std::max(0, v->score - v->baseline) : 0;
}

// The runtime comes after the services it is handed, so that it goes first.
struct ProgressReplay::State {
    explicit State(const std::string& contentDir) : texts(contentDir), runtime(Runtime::Aside{}) {}

    MemoryPreferenceStore store;
    NullAudioOutput audio;
    TextFiles texts;
    Runtime runtime;
    // Stays empty when the constructor found no players, enemies or levels. The battle, score and
    // secret members are then null, and Apply goes by this string to turn back before it uses
    // them.
    std::string version;
    std::vector<std::string> playerKeys;
    std::vector<std::string> enemyKeys;
    std::vector<LevelDefinition> levels;
    std::unique_ptr<BattleReplay> battles;
    // A scene never opened, holding what the leaderboard score is computed with.
    std::unique_ptr<Scene> scoreScene;
    // Both point at components owned by scoreScene and end with it.
    LBScoreSystem* score = nullptr;
    SecretCharsOpenSystem* secrets = nullptr;
    // Governs both time checks in Apply: the one against events from the future and the one
    // against battles longer than the time since the event before.
    bool checkWallTime = true;

    // One component serves every call, so its total is put back to 0 before Start runs again. The
    // result is read from the store and not from the component, and is never below 0.
    int ScoreOfStore() {
        score->LBScore = 0;
        score->Start();
        return std::max(0, store.ReadInt(saved::kLbScore));
    }
    // Whether the progress has the map level open.
    bool LevelOpen(const LevelDefinition& level) const {
        // Collects the character lists of the previous levels as pointers into levels, which does
        // not change after construction. A default level without previous ones passes an empty
        // list.
        std::vector<const std::vector<std::string>*> before;
        for (const std::string& id : level.previous) {
            for (const LevelDefinition& other : levels) {
                if (other.id == id)
                    before.push_back(&other.characters);
            }
        }
        return LevelsProgressSystem::IsLevelOpen(level.isDefault, before);
    }
};

ProgressReplay::ProgressReplay(const std::string& contentDir) : state_(std::make_unique<State>(contentDir)) {
    State& s = *state_;
    Runtime::Scope current(s.runtime);
    // The services are set before the content is asked for, since GameContent::Get and
    // LevelsContent::Get are handed neither texts nor runtime.
    s.runtime.SetPrefs(&s.store);
    s.runtime.SetAudio(&s.audio);
    s.runtime.SetTexts(&s.texts);
    const GameContent& content = GameContent::Get();
    for (const Object* player : content.PlayerTemplates()) {
        if (const PlayerFighter* fighter = player ? player->Get<PlayerFighter>() : nullptr)
            s.playerKeys.push_back(fighter->CharacterKeyCode);
    }
    for (const Object* enemy : content.EnemyTemplates()) {
        if (const Fighter* fighter = enemy ? enemy->Get<Fighter>() : nullptr)
            s.enemyKeys.push_back(fighter->CharacterKeyCode);
    }
    s.levels = LevelsContent::Get().Levels();
    // Leaving here keeps version empty, so the object can still be used but its Apply accepts no
    // event.
    if (s.playerKeys.empty() || s.enemyKeys.empty() || s.levels.empty())
        return;
    s.version = content.BattleContentVersion();
    s.battles = std::make_unique<BattleReplay>(s.runtime, s.store);
    s.scoreScene = std::make_unique<Scene>("ProgressScore", -1);
    Object& holder = s.scoreScene->NewObject("GameData");
    content.AddCharactersData(holder);
    holder.Add<XPLevelLoader>();
    s.score = &holder.Add<LBScoreSystem>();
    s.secrets = &holder.Add<SecretCharsOpenSystem>();
    SecretFeats::GiveFeats(*s.secrets);
}

ProgressReplay::~ProgressReplay() {
    if (!state_)
        return;
    // The scenes are closed by hand while the scope holds this runtime current. Left to the
    // destruction of state_, that would happen after this body, and with it the scope, has ended.
    Runtime::Scope current(state_->runtime);
    state_->scoreScene.reset();
    state_->battles.reset();
    state_->runtime.Scenes().CloseAll();
}

const std::string& ProgressReplay::ContentVersion() const {
    return state_->version;
}

void ProgressReplay::CheckWallTime(bool check) {
    state_->checkWallTime = check;
}

// The start snapshot counts only while progress is empty; afterwards the stored text carries
// everything, the baseline included. The checks run from cheap to costly, with the replay last,
// and each returns at the first mismatch. The caller has to keep the returned progress and pass it
// with the next event, or that one is judged against an old state.
EventOutcome ProgressReplay::Apply(std::string_view id, std::string_view progress, std::string_view start,
                                   std::string_view eventText, std::int64_t now) {
    State& s = *state_;
    Runtime::Scope current(s.runtime);
    // Begins with zeros, so a refusal before the progress is read reports number 0 and score 0.
    Verified was;
    if (!progress.empty()) {
        std::optional<Verified> stored = ParseVerified(progress);
        if (!stored)
            return Refused(EventVerdict::Malformed, "the stored progress is out of shape", was);
        was = std::move(*stored);
    } else {
        std::optional<ProgressSnapshot> snapshot =
            start.empty() ? FreshProgress() : ParseProgressSnapshot(start);
        if (!snapshot)
            return Refused(EventVerdict::Malformed, "the start snapshot is out of shape", was);
        was.snapshot = std::move(*snapshot);
    }
    // Comes after the progress was read, so that even this refusal carries the player's real last
    // number and score.
    if (s.version.empty())
        return Refused(EventVerdict::OtherContent, "the server's content could not be loaded", was);
    std::optional<ProgressEvent> parsed = ParseProgressEvent(eventText);
    if (!parsed)
        return Refused(EventVerdict::Malformed, "not a progress event", was);
    const ProgressEvent& event = *parsed;
    const std::string n = "event " + std::to_string(event.number) + ": ";
    // The game keeps a battle as an event only once a side has fallen.
    if (event.kind == ProgressEvent::Kind::Battle &&
        event.battle.result.outcome == BattleResult::Outcome::Unfinished)
        return Refused(EventVerdict::Malformed, n + "a battle without its end", was);
    // A replay can only be compared with a battle fought on the same content, since other data
    // could give another result from the same seed and presses.
    if (event.ContentVersion() != s.version)
        return Refused(EventVerdict::OtherContent,
                       n + "content " + event.ContentVersion() + ", the server has " + s.version, was);
    // Numbers have to rise but may leave gaps: after 17, a 17 is a duplicate, a 16 is out of
    // order, and a 20 passes.
    if (event.number == was.last)
        return Refused(EventVerdict::Duplicate, n + "already accepted", was);
    if (event.number < was.last)
        return Refused(EventVerdict::OutOfOrder, n + "below the last accepted " + std::to_string(was.last),
                       was);
    if (s.checkWallTime && event.fought > now + kFutureToleranceSeconds)
        return Refused(EventVerdict::TooFast,
                       n + "fought " + std::to_string(event.fought - now) + " s in the future", was);
    const bool battle = event.kind == ProgressEvent::Kind::Battle;
    // The step's reciprocal is rounded to a whole number of frames a second before dividing, so
    // that a float error cannot shift it. At 60 frames a second 1830 frames make 30 s, the rest
    // being dropped in the player's favour. Opening a case takes no battle time, and a first event
    // has no earlier one to compare with.
    if (battle && s.checkWallTime && was.fought) {
        // Whole frames at the battle's fixed step, against whole seconds of wall time.
        const std::int64_t battleSeconds =
            std::int64_t(event.battle.result.frames / std::llround(1 / kBattleStep));
        const std::int64_t wall = event.fought - *was.fought;
        if (battleSeconds > wall + kBattleTimeToleranceSeconds)
            return Refused(EventVerdict::TooFast,
                           n + std::to_string(battleSeconds) + " s of battle in " + std::to_string(wall) +
                               " s since the event before",
                           was);
    }

    // From here on the store holds the player's progress, and the game's own rules advance it.
    s.store.ClearAll();
    WriteProgressSnapshot(s.store, was.snapshot, s.playerKeys);
    // A secret fighter whose feat is met is the player's, whether the game opened it at a
    // battle's end or on the secrets screen (where a save from before the events may open one).
    s.secrets->GameSceneCharOpenChecker();
    // The starting point's own score is what the board does not count.
    if (progress.empty())
        was.baseline = s.ScoreOfStore();

    if (battle) {
        const BattleRecord& record = event.battle;
        // The seed follows from the player's id and the event's number alone, which ties a record
        // to one player and one place in the sequence.
        if (record.seed != ProgressSeed(id, event.number))
            return Refused(EventVerdict::NotAllowed, n + "the seed is not the event's", was);
        if (std::find(s.playerKeys.begin(), s.playerKeys.end(), record.playerKey) == s.playerKeys.end() ||
            !saved::IsOpened(saved::ReadCardCount(s.store, record.playerKey)))
            return Refused(EventVerdict::NotAllowed, n + record.playerKey + " is not the player's", was);
        // ReplayOnProgress fights at the stored level and not at the record's, so a difference is
        // caught here, where the reason can name both levels.
        if (record.playerLevel != saved::ReadLevelIndex(s.store, record.playerKey))
            return Refused(EventVerdict::NotAllowed,
                           n + record.playerKey + " is at level " +
                               std::to_string(saved::ReadLevelIndex(s.store, record.playerKey)) + ", not " +
                               std::to_string(record.playerLevel),
                           was);
        // The range is tested before LevelOpen, whose argument is looked up with this index.
        if (event.level < 0 || std::size_t(event.level) >= s.levels.size() ||
            !s.LevelOpen(s.levels[std::size_t(event.level)]))
            return Refused(EventVerdict::NotAllowed,
                           n + "map level " + std::to_string(event.level) + " is not open", was);
        const LevelDefinition& level = s.levels[std::size_t(event.level)];
        if (record.strength != level.strength)
            return Refused(EventVerdict::NotAllowed,
                           n + "strength " + std::to_string(record.strength) + " on a level of strength " +
                               std::to_string(level.strength),
                           was);
        // Has to be drawn before the replay, because the draw reads the player's progress from the
        // store and the replay advances it.
        RandomGenerator draws(OpponentSeed(record.seed));
        const std::string opponent = PreSceneCharacterLoader::DrawOpponent(
            draws, s.store, LevelOpponents(level, s.enemyKeys), s.enemyKeys, record.playerKey);
        // A rematch from the outcome window fights the last battle's opponent again.
        const bool rematch =
            was.rematch && was.rematch->level == event.level && was.rematch->enemy == record.enemyKey;
        // The drawn opponent is always allowed. Another one passes only if the event accepted just
        // before was a battle on the same map level against that same enemy, so a case opened in
        // between ends the chance of a rematch.
        if (opponent != record.enemyKey && !rematch)
            return Refused(EventVerdict::NotAllowed,
                           n + "the opponent drawn is " + opponent + ", not " + record.enemyKey, was);
        // Besides giving the record to compare, this leaves the battle's gains in the store, from
        // which the new snapshot is taken below. After a mismatch that store is simply not read
        // again; the next event that gets this far clears it.
        BattleRecord replayed = s.battles->ReplayOnProgress(record);
        // The whole record has to agree, not just the result. If the results are equal and
        // something else differs, the reason says only that the replay differs.
        if (!(replayed == record)) {
            std::string why = replayed.result == record.result
                                  ? "the replay differs"
                                  : "the replay gives " + ResultText(replayed.result) + ", not " +
                                        ResultText(record.result);
            return Refused(EventVerdict::ChangedResult, n + why, was);
        }
    } else {
        // An event that is no battle opens a case, and the store must hold at least one.
        if (saved::ReadCount(s.store, saved::kCaseCount) < 1)
            return Refused(EventVerdict::NotAllowed, n + "there is no case to open", was);
        RandomGenerator draws(ProgressSeed(id, event.number));
        // The draw reads the store as it was before the case is opened. An empty key means that
        // nothing is left to give.
        const std::string drawn = CaseOpenSystem::DrawCaseCharacter(draws, s.store, s.enemyKeys);
        if (drawn.empty())
            return Refused(EventVerdict::NotAllowed, n + "every character is opened already", was);
        if (drawn != event.gave)
            return Refused(EventVerdict::ChangedResult, n + "the case holds " + drawn + ", not " + event.gave,
                           was);
        // Reached only when the claimed character is the drawn one, so the store is changed for a
        // confirmed case alone.
        CaseOpenSystem::OpenCase(s.store, event.gave);
    }

    Verified after;
    after.last = event.number;
    after.fought = event.fought;
    after.baseline = was.baseline;
    // Left empty after a case, which VerifiedText writes as "rematch -".
    if (battle)
        after.rematch = Verified::Battle{event.level, event.battle.enemyKey};
    // The snapshot is taken before ScoreOfStore runs game code on the same store, and both have to
    // come before the store is cleared.
    after.snapshot = TakeProgressSnapshot(s.store, s.playerKeys);
    after.score = s.ScoreOfStore();
    s.store.ClearAll();
    EventOutcome outcome;
    outcome.verdict = EventVerdict::Accepted;
    outcome.reason = n + "replays to what it claims";
    outcome.progress = VerifiedText(after);
    outcome.lastNumber = after.last;
    // A score of 2400 over a baseline of 1200 is reported as 1200; progress that falls below its
    // starting point is reported as 0.
    outcome.verifiedScore = std::max(0, after.score - after.baseline);
    return outcome;
}

}  // namespace dh
