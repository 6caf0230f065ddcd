/*
 * Puts the game's progress replay behind the judge interface the server uses. Open() ties a replay
 * to one content folder; Judge() then passes it a single event and translates the outcome into the
 * server's own type.
 */
#include "replay/GameJudge.h"

#include "platform/assets/TextFiles.h"
#include "scenes/simulation/ProgressReplay.h"

namespace dh {

std::unique_ptr<GameJudge> GameJudge::Open(const std::filesystem::path& contentDir, std::string& error) {
    std::unique_ptr<GameJudge> judge(new GameJudge());
    judge->replay_ = std::make_unique<ProgressReplay>(contentDir.string());
    // An empty version is the sign of a failed load; the half-made judge is freed on return.
    if (judge->replay_->ContentVersion().empty()) {
        error = "cannot load the game's content from " + contentDir.string() + " (see --content-dir)";
        return nullptr;
    }
    return judge;
}

// Defined here because the header only declares ProgressReplay, and unique_ptr needs the whole
// type to delete it.
GameJudge::~GameJudge() = default;

const std::string& GameJudge::ContentVersion() const {
    return replay_->ContentVersion();
}

JudgedEvent GameJudge::Judge(std::string_view id, std::string_view progress, std::string_view start,
                             std::string_view event, int64_t now) {
    EventOutcome outcome = replay_->Apply(id, progress, start, event, now);
    JudgedEvent judged;
    switch (outcome.verdict) {
        case EventVerdict::Accepted:
            judged.kind = JudgedEvent::Kind::Accepted;
            break;
        case EventVerdict::Duplicate:
            judged.kind = JudgedEvent::Kind::Duplicate;
            break;
        case EventVerdict::OtherContent:
            judged.kind = JudgedEvent::Kind::OtherContent;
            break;
        // Any verdict not named above counts as refused.
        default:
            judged.kind = JudgedEvent::Kind::Refused;
            break;
    }
    // Keeps the exact verdict by name, which the kind alone loses for refusals.
    judged.verdict = VerdictName(outcome.verdict);
    judged.reason = std::move(outcome.reason);
    judged.progress = std::move(outcome.progress);
    judged.lastNumber = outcome.lastNumber;
    judged.verifiedScore = outcome.verifiedScore;
    return judged;
}

std::filesystem::path GameJudge::DefaultContentDir() {
    return TextFiles::FindContentDir(nullptr);
}

}  // namespace dh
