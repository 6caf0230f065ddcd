#pragma once
// A runtime for the scene-flow, language and menu tests: an in-memory store, a silent audio
// output that records what played, a clip library with the menu's music and click sounds, the
// game's log captured line by line, and frames at the game's fixed step of 1/60 s. Scenes are
// registered by the test (or the game's own build list is used).
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh::test {

class FlowTestWorld {
public:
    FlowTestWorld();
    ~FlowTestWorld();
    FlowTestWorld(const FlowTestWorld&) = delete;
    FlowTestWorld& operator=(const FlowTestWorld&) = delete;

    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    AudioClipLibrary clips;
    Runtime rt;
    std::vector<std::string> log;

    void Register(const std::string& name, std::function<void(Scene&)> builder);
    // Opens the scene at once, as the game does with its first scene.
    Scene& Open(const std::string& name);
    Scene& Active() const;
    std::string ActiveName() const;

    void Frames(int count);
    // Frames until at least `seconds` of game time have passed.
    void Advance(double seconds);
    // Frames until `done` holds, at most `maxSeconds`; the game time it took, or -1.
    double RunUntil(const std::function<bool()>& done, double maxSeconds);
    double Now() const;

    int LogCount(const std::string& line) const;
    // Lines that start with `prefix`, in order.
    std::vector<std::string> LogStartingWith(const std::string& prefix) const;
    // Every key the store holds, sorted.
    std::vector<std::string> StoredKeys();

private:
    int sink_ = 0;
};

}  // namespace dh::test
