#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerRecord.h"
#include "ScoreMode.h"

namespace dh {

// What the HTTP side needs from a board, whichever store keeps it. Every call may be made from
// many request threads at once. A nullopt or false answer means the store could not be reached
// or could not commit; the caller answers 503 and the client may try again later.
class LeaderboardStore {
public:
    virtual ~LeaderboardStore() = default;

    // For the start-up log line: which store, where.
    virtual std::string Describe() const = 0;

    // Stores the upload as the id's one record (the latest upload wins) and returns once it is
    // committed. A changed score gets a new place among equal scores; re-sending the same score
    // keeps the place the player already had.
    virtual bool Submit(const PlayerRecord& record) = 0;

    // Without a thread waiting: done(stored) is called once the upload is committed (or has
    // failed), on a thread of the store. false when the store has no such way; then the caller
    // calls Submit() on a thread that may wait.
    virtual bool SubmitThen(const PlayerRecord& record, std::function<void(bool)> done) {
        (void)record;
        (void)done;
        return false;
    }

    // True when reads wait for another process (a network store); they are then made on threads
    // that may wait, never on the threads that serve connections.
    virtual bool ReadsMayWait() const { return false; }

    virtual std::optional<std::vector<TopEntry>> Top(size_t count) = 0;
    virtual std::optional<RankAnswer> Rank(std::string_view id) = 0;

    // Whom an id belongs to, as the verifier Ownership made for it: "" for an id bound to no one,
    // nullopt when the store cannot answer. Kept in the store (shared by every server of a
    // board), never in the index.
    virtual std::optional<std::string> OwnerVerifier(std::string_view id) = 0;
    // Binds id to verifier unless it is bound already, and returns what it is bound to once the
    // binding is committed (the first binding wins for good); nullopt when it could not be stored.
    virtual std::optional<std::string> BindOwner(std::string_view id, std::string_view verifier) = 0;
    // What OwnerVerifier would answer, from what this process knows without a read from disk
    // or network: nullopt when it would have to ask. Cheap enough for a connection thread.
    virtual std::optional<std::string> KnownOwnerVerifier(std::string_view id) {
        (void)id;
        return std::nullopt;
    }

    // A rank update on a verified board: sets the name and avatar of record.id and keeps the score
    // the board ranks for it (record.score only for an id new to the board). Returns once
    // committed, as Submit().
    virtual bool SubmitProfile(const PlayerRecord& record) = 0;

    // The id's verified progress, an opaque text (ProgressJudge): "" for an id that has none,
    // nullopt when the store cannot answer. Kept in the store, never in the index.
    virtual std::optional<std::string> Progress(std::string_view id) = 0;

    enum class ProgressWrite { Stored, Changed, Failed };
    // Replaces the id's progress `expected` ("" for none) by `progress` and, when `score` is given,
    // ranks that score for the id (keeping its name and avatar; an id new to the board comes with
    // no name and avatar 0), as one step with respect to other writes of the id; returns once both
    // are committed. Changed, with nothing written, when the id's progress is no longer `expected`
    // (another upload of the id, perhaps on another server, came first).
    virtual ProgressWrite StoreProgress(std::string_view id, std::string_view expected,
                                        std::string_view progress, std::optional<int32_t> score) = 0;

    // The board's score mode, recorded with the board: `wanted` when the operator gave one (and
    // then recorded), else what the board recorded, else verified for a board made now and
    // reported for one made before boards recorded a mode. nullopt with a reason in error when
    // it cannot be read or recorded.
    virtual std::optional<ScoreMode> SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) = 0;

    // Commits a small write the way an upload would and says whether it reached the disk: what
    // /healthz reports.
    virtual bool CheckCommit() = 0;

    // Players on the board, for /metrics.
    virtual std::optional<uint64_t> PlayerCount() {
        auto answer = Rank("");
        return answer ? std::optional<uint64_t>(answer->count) : std::nullopt;
    }

    // Why the store is not healthy (empty when it is): what /healthz reports. For the embedded
    // store, a fold that failed and has not succeeded since, or an upload log without room.
    virtual std::string Trouble() const { return {}; }

    // Work the store does of its own accord that failed and is tried again (for the embedded
    // store, folding its upload log into the table), for /metrics.
    virtual uint64_t BackgroundFailures() const { return 0; }

    // Pings are counted, not waited for.
    virtual void CountPing() = 0;
    virtual std::optional<uint64_t> PingCount() = 0;
};

}  // namespace dh
