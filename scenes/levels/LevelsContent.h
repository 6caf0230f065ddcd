#pragma once
// The levels of the map as the scenes use them: read and checked from content/levels.json once
// per run, against the characters and the art of GameContent. Like GameContent it lives in the
// runtime's template store, so a test's new runtime loads its own.
#include <memory>
#include <string>
#include <vector>

#include "scenes/levels/LevelsLoader.h"

namespace dh {

class Runtime;
struct Picture;

class LevelsContent {
public:
    // The levels of the current runtime, loaded from its content folder on first use.
    static const LevelsContent& Get();

    const std::vector<LevelDefinition>& Levels() const { return loader_.Levels(); }
    int IndexOf(const std::string& id) const { return loader_.IndexOf(id); }
    // Every problem of levels.json, "file:line: message".
    const std::vector<std::string>& Warnings() const { return loader_.Warnings(); }

    // The level's backgrounds and picture, as far as they exist.
    std::vector<const Picture*> Backgrounds(const LevelDefinition& level) const;
    const Picture* PictureOf(const std::string& name) const;

private:
    explicit LevelsContent(Runtime& runtime);
    Runtime& runtime_;
    LevelsLoader loader_;
};

}  // namespace dh
