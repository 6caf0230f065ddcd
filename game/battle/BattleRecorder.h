#pragma once
// Keeps the record of the battle (game/common/BattleRecord.h) and is the battle's own random
// stream: every draw that decides the fight (the opponent's skills, waits and heals, damage, the
// award) comes from a generator seeded for this battle alone, so that neither the frame rate nor
// what is drawn for show (camera shake, sparks, sounds) can change it. The battle scene steps at
// a fixed kBattleStep, and the battle's waits are counted in those frames (BattleWait), so a
// record replays the same on any machine and in any build.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/common/BattleOutcome.h"
#include "game/common/BattleRecord.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/Sequence.h"

namespace dh {

class AttackButton;
class Scene;

inline constexpr double kBattleStep = 1.0 / 60.0;

// The wait of `seconds` in battle frames: the first frame at which that much game time has
// passed (a hundred-thousandth of a frame is forgiven, so that 0.6f waits 36 frames, not 37).
std::uint64_t BattleFrames(double seconds);
inline WaitFrames BattleWait(double seconds) {
    return WaitFrames(BattleFrames(seconds));
}

class BattleRecorder : public Component, public BattleStream {
public:
    // When the battle starts, before the fighters: seeds the stream and opens the record, with
    // the version of the content the scene holds. A battle with a progress number (one the
    // pre-battle screen set up) is kept as that progress event, fought on map level `levelIndex`.
    void Begin(std::uint64_t seed, const std::string& playerKey, int playerLevel, const std::string& enemyKey,
               int strength, std::optional<std::uint64_t> progressNumber = std::nullopt, int levelIndex = 0);
    // A press that reached an action button (whether or not the battle takes it). False once
    // the record holds as many presses as a record may (kMostBattleInputs): the press is then
    // refused, so that the battle never does what its record does not say.
    bool Pressed(const AttackButton& button);
    // The first death, and the award it gave the player's character.
    void Finish(bool playerWon);
    // Completes the record with the award and, for a battle with a progress number, keeps it as
    // its progress event in the save's queue of events to send (BattleRecordQueue), stamped with
    // the time it ended; called where the award is saved, in the same preference group.
    void Keep(int award);

    RandomGenerator& Draws() { return draws_; }
    RandomGenerator& BattleDraws() override { return draws_; }
    const BattleRecord& Record() const { return record_; }
    // Battle frames completed so far.
    std::uint32_t Frame() const;

    // The draws of the battle in `scene`: its recorder's, or (a scene that records nothing) the
    // runtime's generator.
    static RandomGenerator& DrawsOf(const Scene& scene);
    static RandomGenerator& DrawsOf(const Component& component);

    // The version of the battle-deciding content as the scene holds it: the character catalogue,
    // both sides' skills and the action buttons. Bump kRulesRevision in BattleRecorder.cpp when a
    // change of the battle's code changes what a seed and its presses give.
    static std::string VersionOf(const Scene& scene);

private:
    RandomGenerator draws_;
    BattleRecord record_;
    std::uint64_t startFrame_ = 0;
    // The action buttons in the order their presses are numbered, as the battle began.
    std::vector<AttackButton*> buttons_;
    bool finished_ = false;
    std::optional<std::uint64_t> progressNumber_;
    int levelIndex_ = 0;
};

}  // namespace dh
