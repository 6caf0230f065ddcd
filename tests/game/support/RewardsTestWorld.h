#pragma once
// A runtime for the rewards tests: an in-memory store, a silent audio output that records what
// played, a fake network, the game's log captured line by line, frames at the fixed step of
// 1/60 s, and the rewards scenes in the build list — the real battle scene with its outcome
// windows, a bare "Outcome" scene that holds only the windows and what they lean on, the case
// and secrets screens, and empty stand-ins for the main menu and the level map.
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/FakeHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
class EndWindows;
class Image;
}  // namespace dh

namespace dh::test {

struct RewardsLevel {
    std::vector<std::string> keyCodes;
    bool wasLevelOpened = false;
};

class RewardsTestWorld {
public:
    RewardsTestWorld();
    ~RewardsTestWorld();
    RewardsTestWorld(const RewardsTestWorld&) = delete;
    RewardsTestWorld& operator=(const RewardsTestWorld&) = delete;

    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    AudioClipLibrary clips;
    FakeHttpClient http;
    Runtime rt;
    std::vector<std::string> log;

    // The level box the "Outcome" scene authors; none when `withLevelBox` is false.
    RewardsLevel level;
    bool withLevelBox = true;

    Scene& Open(const std::string& name);
    Scene& Active() const;
    std::string ActiveName() const;
    // The object of the open scene by name or path; fails the test when it is missing.
    Object& Find(const std::string& name) const;
    Image& ImageOf(const std::string& name) const;
    std::string TextOf(const std::string& name) const;
    bool Shown(const std::string& name) const;
    // Reward windows come one at a time: closes those shown before `name` (a case, a secret
    // fighter, a conquered stage) by their own buttons until `name` shows; false if it never does.
    bool ShownInTurn(const std::string& name);
    bool Press(const std::string& name) const;
    EndWindows& Windows() const;
    // Marks the open scene, so that a test can tell whether a scene has been opened since (a new
    // scene may well take the old one's address).
    void MarkScene();
    bool StillMarked() const;

    // Opens "GameScene" with the starting character against `enemyKeyCode`, handed over in the
    // battle box as the pre-battle screen would.
    Scene& OpenBattle(const std::string& enemyKeyCode = "char01_enemy");
    // Ends the battle of the open "GameScene" by a hit the loser cannot survive.
    void WinBattle();
    void LoseBattle();

    void Frames(int count);
    // Frames until at least `seconds` of game time have passed.
    void Advance(double seconds);
    double Now() const;

    // Game times at which effect clips whose name starts with `prefix` played.
    std::vector<double> PlayTimes(const std::string& prefix) const;
    int LogCount(const std::string& line) const;
    std::vector<std::string> LogStartingWith(const std::string& prefix) const;

private:
    void BuildOutcomeScene(Scene& scene);
    int sink_ = 0;
};

}  // namespace dh::test
