/*
 * Turns a battle into a record that can be replayed: a seed, a content version, the numbered
 * presses with their frames, and the result. Begin must come first, since it seeds the stream,
 * fixes frame zero and numbers the buttons. Pressed then adds inputs until Finish closes the
 * record with the outcome, and Keep adds the award and queues it. Code that needs a random number
 * for the fight gets the stream through DrawsOf.
 */
#include "game/battle/BattleRecorder.h"

#include <cmath>

#include "game/battle/AttackButton.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsManager.h"
#include "game/common/BattleRecordQueue.h"
#include "game/common/CharactersData.h"
#include "game/common/ProgressEvent.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

namespace {
// Part of every content version: raise it when the battle's code changes what a record gives.
// 2: the opponent waits for the countdown, and nothing acts once either side has fallen.
// 3: the countdown counts battle frames.
// 4: the case a win brings is drawn from the battle's stream, and secret fighters open with it.
constexpr std::int64_t kRulesRevision = 4;

void AddFighter(ContentHasher& hash, const Fighter& f) {
    hash.Add(f.CharacterKeyCode);
    for (int value : {f.PlayerHealth, f.PlayerMana, f.BaseWeaponDamageMin, f.BaseWeaponDamageMax,
                      f.BaseWeaponAddMana, f.HealDamageMin, f.HealDamageMax, f.HealManaPrice})
        hash.Add(std::int64_t(value));
}

// The tag goes in before the manager is looked up, so a side without one still leaves its mark in
// the hash. Empty slots and objects without a SkillPlayer add nothing.
void AddSkills(ContentHasher& hash, const Scene& scene, const char* managerTag) {
    Object* holder = scene.FindTagged(managerTag);
    SkillsManager* manager = holder ? holder->Get<SkillsManager>() : nullptr;
    hash.Add(managerTag);
    if (!manager)
        return;
    for (Object* object : manager->AllSkillsObjects) {
        const SkillPlayer* skill = object ? object->Get<SkillPlayer>() : nullptr;
        if (!skill)
            continue;
        hash.Add(skill->SkillKeyCode);
        hash.Add(skill->WaitToHitDamage);
        for (int value :
             {skill->SkillDamageMin, skill->SkillDamageMax, skill->SkillReloadTime, skill->SkillManaPrice})
            hash.Add(std::int64_t(value));
    }
}
}  // namespace

// Rounds up to whole frames and never gives less than one: 0.02 seconds is 1.2 frames and waits 2,
// while 0 seconds still waits 1.
std::uint64_t BattleFrames(double seconds) {
    double frames = std::ceil(seconds / kBattleStep - 1e-5);
    return frames < 1 ? 1 : std::uint64_t(frames);
}

void BattleRecorder::Begin(std::uint64_t seed, const std::string& playerKey, int playerLevel,
                           const std::string& enemyKey, int strength,
                           std::optional<std::uint64_t> progressNumber, int levelIndex) {
    draws_.Seed(seed);
    progressNumber_ = progressNumber;
    levelIndex_ = levelIndex;
    // Starts from an empty record, so no presses or result of an earlier battle carry over.
    record_ = BattleRecord{};
    record_.contentVersion = VersionOf(*GetScene());
    record_.seed = seed;
    record_.playerKey = playerKey;
    record_.playerLevel = playerLevel;
    record_.enemyKey = enemyKey;
    record_.strength = strength;
    startFrame_ = Runtime::Current().Clock().Frame();
    finished_ = false;
    // The order of this list is what gives a press its number, so it is taken once and kept for
    // the whole battle.
    buttons_ = GetScene()->FindAll<AttackButton>(true);
}

std::uint32_t BattleRecorder::Frame() const {
    return std::uint32_t(Runtime::Current().Clock().Frame() - startFrame_);
}

bool BattleRecorder::Pressed(const AttackButton& button) {
    // After the end a press is let through but not written down, so the inputs stop where the
    // result was taken.
    if (finished_)
        return true;
    if (record_.inputs.size() >= kMostBattleInputs)
        return false;
    // The stored number is the place in the list: the third button is written as 2. A button
    // beyond the first kCount, or one not in the list, is accepted without an input.
    for (std::size_t i = 0; i < buttons_.size() && i < std::size_t(battle_buttons::kCount); ++i) {
        if (buttons_[i] == &button) {
            // A press while the battle is held (paused: frames of no time) comes after the
            // sequences of the last frame that counted, whatever the phase it came in.
            Runtime& runtime = Runtime::Current();
            const bool held = runtime.Clock().DeltaTime() <= 0;
            // The last value is true when the press arrived outside the scene's update or while no
            // game time was passing.
            record_.inputs.push_back({Frame(), int(i), !runtime.InSceneUpdate() || held});
            return true;
        }
    }
    return true;
}

void BattleRecorder::Finish(bool playerWon) {
    // The first call settles the battle; a later death cannot change the outcome, the frame count
    // or the health values.
    if (finished_)
        return;
    finished_ = true;
    BattleResult& result = record_.result;
    result.outcome = playerWon ? BattleResult::Outcome::Won : BattleResult::Outcome::Lost;
    result.frames = Frame();
    Scene& scene = *GetScene();
    if (const PlayerController* player = scene.Find<PlayerController>())
        result.playerHealth = player->PlayerHealth;
    if (const EnemyController* enemy = scene.Find<EnemyController>())
        result.enemyHealth = enemy->PlayerHealth;
}

// Call it after Finish, because the record is queued as it stands at this moment. Without a
// progress number the award is still set in the record, but nothing is queued.
void BattleRecorder::Keep(int award) {
    record_.result.award = award;
    if (!progressNumber_)
        return;
    BattleRecordQueue(Runtime::Current().Prefs())
        .Append(ProgressEvent::BattleNow(*progressNumber_, levelIndex_, record_));
}

RandomGenerator& BattleRecorder::DrawsOf(const Scene& scene) {
    if (BattleRecorder* recorder = scene.Find<BattleRecorder>(true))
        return recorder->draws_;
    return Runtime::Current().Rng();
}

RandomGenerator& BattleRecorder::DrawsOf(const Component& component) {
    const Scene* scene = component.GetScene();
    return scene ? DrawsOf(*scene) : Runtime::Current().Rng();
}

// Hashes the fields as they are at the moment of the call, so a change to any of these values
// gives another version. Begin calls it before the fighters are spawned.
std::string BattleRecorder::VersionOf(const Scene& scene) {
    ContentHasher hash;
    hash.Add(kRulesRevision);
    // The step goes in as whole frames per second, here 60, so changing kBattleStep to another
    // rate changes the version too.
    hash.Add(std::int64_t(std::llround(1 / kBattleStep)));
    if (const CharactersData* characters = scene.Find<CharactersData>(true)) {
        for (Object* object : characters->AllPlayerCharactersPrefabs) {
            const PlayerFighter* fighter = object ? object->Get<PlayerFighter>() : nullptr;
            if (!fighter)
                continue;
            AddFighter(hash, *fighter);
            // Only player fighters carry a skill list here; for enemies just the fighter's own
            // numbers count.
            for (const std::string& skill : fighter->CharacterSkills)
                hash.Add(skill);
        }
        for (Object* object : characters->AllEnemyCharactersPrefabs) {
            if (const Fighter* fighter = object ? object->Get<Fighter>() : nullptr)
                AddFighter(hash, *fighter);
        }
    }
    AddSkills(hash, scene, "PlayerSM");
    AddSkills(hash, scene, "EnemySM");
    for (const AttackButton* button : scene.FindAll<AttackButton>(true)) {
        hash.Add(button->SkillJob);
        hash.Add(button->ButtonReloadTime);
        hash.Add(std::int64_t(button->OnStartAttack));
    }
    return hash.Hex();
}

}  // namespace dh
