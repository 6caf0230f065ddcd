#include "scenes/simulation/BattleReplay.h"

#include <algorithm>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/DamageNumbers.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/common/CameraShake.h"
#include "game/common/SavedData.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/world/ParticleEffect.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh {

namespace {

// Presses the recorded buttons: the presses made during a frame's updates from its own update,
// the ones that came after the frame's sequences from the replay's loop between frames.
class RecordedPresses : public Component {
public:
    const std::vector<BattleInput>* inputs = nullptr;
    std::vector<Button*> buttons;
    BattleRecorder* recorder = nullptr;
    std::size_t next = 0;

    void PressDue(bool afterSequences) {
        const std::uint32_t frame = recorder->Frame();
        while (next < inputs->size() && (*inputs)[next].frame <= frame) {
            const BattleInput& input = (*inputs)[next];
            if (input.frame == frame && input.afterSequences != afterSequences)
                return;
            ++next;
            // A press of an earlier frame or moment was missed by the scene: it is dropped, and
            // the replayed record then shows the difference.
            if (input.frame == frame && std::size_t(input.button) < buttons.size() && buttons[input.button])
                buttons[input.button]->Press();
        }
    }
    void Update() override { PressDue(false); }
};

template <class T>
void SwitchOff(Scene& scene) {
    for (T* component : scene.FindAll<T>(true))
        component->SetEnabled(false);
}

}  // namespace

BattleReplay::BattleReplay(Runtime& runtime, MemoryPreferenceStore& store)
    : runtime_(runtime), store_(store) {}

BattleRecord BattleReplay::Replay(const BattleRecord& record) {
    store_.ClearAll();
    store_.WriteInt(saved::LevelKey(record.playerKey), record.playerLevel);
    return ReplayOnProgress(record);
}

BattleRecord BattleReplay::ReplayOnProgress(const BattleRecord& record) {
    BattleRecord replayed;
    Scene* opened = OpenBattle(runtime_, {record.playerKey, record.enemyKey, record.strength, record.seed});
    BattleRecorder* recorder = opened ? opened->Find<BattleRecorder>(true) : nullptr;
    if (!recorder)
        return replayed;
    Scene& battle = *opened;
    // What only shows the fight: none of it draws from the battle's stream or decides anything.
    SwitchOff<Animator>(battle);
    SwitchOff<DamageNumbers>(battle);
    SwitchOff<CameraShake>(battle);
    SwitchOff<ParticleEffect>(battle);
    for (SkillPlayer* skill : battle.FindAll<SkillPlayer>(true))
        skill->SkillParticles.clear();
    for (PlayerController* player : battle.FindAll<PlayerController>(true))
        player->HitParticles = nullptr;
    for (EnemyController* enemy : battle.FindAll<EnemyController>(true))
        enemy->HitParticles = nullptr;

    RecordedPresses& presses = battle.NewObject("RecordedPresses").Add<RecordedPresses>();
    presses.inputs = &record.inputs;
    presses.recorder = recorder;
    for (AttackButton* button : battle.FindAll<AttackButton>(true))
        presses.buttons.push_back(button->GetObject().Get<Button>());

    SceneManager& scenes = runtime_.Scenes();
    const std::uint64_t opening = scenes.Openings();
    presses.PressDue(true);
    while (recorder->Record().result.outcome == BattleResult::Outcome::Unfinished &&
           recorder->Frame() < std::min(record.result.frames, kMostBattleFrames)) {
        runtime_.Frame(kBattleStep);
        if (scenes.Openings() != opening)
            return replayed;
        presses.PressDue(true);
    }
    replayed = recorder->Record();
    if (replayed.result.outcome == BattleResult::Outcome::Unfinished) {
        // Where the battle stands when the record says it ended unfinished.
        replayed.result.frames = recorder->Frame();
        if (const PlayerController* player = battle.Find<PlayerController>())
            replayed.result.playerHealth = player->PlayerHealth;
        if (const EnemyController* enemy = battle.Find<EnemyController>())
            replayed.result.enemyHealth = enemy->PlayerHealth;
    }
    return replayed;
}

}  // namespace dh
