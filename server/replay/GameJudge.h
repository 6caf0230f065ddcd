#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ProgressJudge.h"

namespace dh {

class ProgressReplay;

// The judge the server runs: the game's own progress replay (its battle scene and end-of-battle
// rules, headless) over the game's content. The only part of the server that links the game.
class GameJudge : public ProgressJudge {
public:
    // nullptr with a reason in error when the content cannot be loaded.
    static std::unique_ptr<GameJudge> Open(const std::filesystem::path& contentDir, std::string& error);
    ~GameJudge() override;

    const std::string& ContentVersion() const override;
    JudgedEvent Judge(std::string_view id, std::string_view progress, std::string_view start,
                      std::string_view event, int64_t now) override;

    // The content folder the server uses when none is set: the installed one beside the
    // executable (share/duelhall/content), else the source tree's.
    static std::filesystem::path DefaultContentDir();

private:
    GameJudge() = default;
    std::unique_ptr<ProgressReplay> replay_;
};

}  // namespace dh
