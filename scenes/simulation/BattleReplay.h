#pragma once
// Replays a battle record (game/common/BattleRecord.h) through the battle's own rules: the real
// battle scene, fed the recorded seed and presses at their frames, with what only shows the fight
// (animation, damage numbers, camera shake, sparks) switched off, since none of it decides
// anything. What comes out is the record the replayed battle made; a record is sound when that
// equals it. Headless: it needs no window, sound or network, only a runtime with the content.
#include <string>

#include "game/common/BattleRecord.h"

namespace dh {

class MemoryPreferenceStore;
class Runtime;

class BattleReplay {
public:
    // Registers the battle scene (and a small set-up scene) with `runtime` if it has not. The
    // replays write their fighters' saved level, cards and experience into `store`, which should
    // be the runtime's store and is cleared before each replay.
    BattleReplay(Runtime& runtime, MemoryPreferenceStore& store);

    // The record of the battle the record's seed, fighters and presses make: the same as `record`
    // when the record is true. It runs no further than the frames `record` claims.
    BattleRecord Replay(const BattleRecord& record);
    // The same over the store as it is (a player's progress, which the battle then advances as
    // the game would): the fighter's level is the one stored.
    BattleRecord ReplayOnProgress(const BattleRecord& record);

private:
    Runtime& runtime_;
    MemoryPreferenceStore& store_;
};

}  // namespace dh
