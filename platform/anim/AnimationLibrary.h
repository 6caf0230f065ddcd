#pragma once
// Animation clips and controllers authored in content files (content/animations/*.json), by
// name. A bad entry is reported with its file and line and left out; everything else of the file
// still loads. Clips made in code can be added so that controllers in files can play them.
//
// File layout:
//   { "clips": { "<name>": { "duration": 0.4,
//                            "tracks": [ { "path": "Body", "property": "position",
//                                          "keys": [ { "time": 0, "value": [0, 0] }, ... ] } ],
//                            "events": [ { "time": 0.4, "name": "ForAnimationEnd" } ] } },
//     "controllers": { "<name>": { "default": "Idle",
//                                  "states": [ { "name": "Idle", "clip": "idle", "loop": true },
//                                              { "name": "Attack", "clip": "lunge", "loop": false,
//                                                "exitToDefault": true } ],
//                                  "transitions": [ { "integer": "attack_index", "equals": 1,
//                                                     "to": "Attack" },
//                                                   { "trigger": "death", "to": "Death",
//                                                     "from": ["Idle"] } ] } } }
// Properties: position and scale take [x, y] or [x, y, z] (scale also a single number),
// rotation and volume a number, tint "#rrggbb", "#rrggbbaa" or [r, g, b, a], active a boolean.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace dh {

class LocatedJson;

class AnimationLibrary {
public:
    // Loads every *.json file of the folder in name order. False when any entry was bad.
    bool LoadFolder(const std::filesystem::path& folder);
    bool LoadFile(const std::filesystem::path& file);
    // `fileName` is what problems are reported against.
    bool LoadText(std::string_view text, const std::string& fileName);

    void AddClip(const std::string& clipName, std::shared_ptr<const AnimationClip> clip);

    // Empty (with a log line, once per name) when there is no such entry.
    std::shared_ptr<const AnimationClip> Clip(const std::string& clipName) const;
    std::shared_ptr<const AnimatorController> Controller(const std::string& controllerName) const;
    std::vector<std::string> ClipNames() const;
    std::vector<std::string> ControllerNames() const;

    // Every problem met so far, as "file:line: message" (also written to the log).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void Report(std::string line);
    void LoadParsed(const LocatedJson& doc, bool clips, bool controllers);

    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::vector<std::string> problems_;
    mutable std::map<std::string, bool> reportedMissing_;
};

}  // namespace dh
