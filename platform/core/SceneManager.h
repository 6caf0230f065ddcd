#pragma once
// The build list of scenes and the switch between them. A switch asked for during a frame takes
// place at the end of that frame: every object not kept across scenes is destroyed (and its
// sequences with it), the new scene is built and its start-up moments run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace dh {

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Appends a scene to the build list; its build index is its place in the list.
    void Register(std::string name, Builder builder);
    void ClearBuildList();
    int SceneCount() const { return int(buildList_.size()); }
    int IndexOf(const std::string& name) const;
    const std::string& NameAt(int index) const { return buildList_.at(index).name; }

    // Asks for a switch at the end of the frame. An unknown name or index is logged and ignored.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    // Switches at once (game start, tests).
    bool OpenNow(const std::string& name);

    Scene* ActiveScene() const { return active_.get(); }
    std::string ActiveSceneName() const { return active_ ? active_->Name() : std::string(); }
    int ActiveSceneIndex() const { return active_ ? active_->BuildIndex() : -1; }
    bool SwitchPending() const { return pending_.has_value(); }
    // How many scenes have been opened so far; tells a caller that the scene it holds is gone.
    std::uint64_t Openings() const { return openings_; }

    // End of frame: carries out a pending switch. Returns true when a switch happened.
    bool ApplyPendingSwitch();
    // Destroys the open scene and every kept object (shutdown).
    void CloseAll();

private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    void SwitchTo(int index);

    std::vector<Entry> buildList_;
    std::unique_ptr<Scene> active_;
    std::optional<int> pending_;
    std::uint64_t openings_ = 0;
};

}  // namespace dh
