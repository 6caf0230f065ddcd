#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "LeaderboardStore.h"
#include "RankIndex.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// The embedded board: a SQLite file in WAL mode holds the records, and a RankIndex rebuilt from
// it at start answers every read. One writer thread owns the file: uploads queue up while it
// commits, and each round writes everything waiting in one transaction (synchronous=FULL), then
// updates the index and releases the waiting requests. So an upload is answered only once it is
// on disk, and the cost of an fsync is shared by all uploads of a round. A second thread with its
// own connection copies the WAL back into the file, so that a writer round never stalls on it.
class SqliteStore : public LeaderboardStore {
public:
    // Opens or creates DIR/leaderboard.db; nullptr with a reason in error on failure.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir, std::string& error);
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string Describe() const override;
    bool Submit(const PlayerRecord& record) override;
    std::optional<std::vector<TopEntry>> Top(size_t count) override;
    std::optional<RankAnswer> Rank(std::string_view id) override;
    void CountPing() override;
    std::optional<uint64_t> PingCount() override;

    size_t LoadedAtStart() const { return loadedAtStart_; }

private:
    struct Pending {
        PlayerRecord record;
        std::promise<bool> done;
    };

    SqliteStore() = default;
    bool Initialise(const std::filesystem::path& dataDir, std::string& error);
    bool Execute(const char* sql, std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    bool LoadRecords(std::string& error);
    void WriterLoop();
    void CheckpointLoop();
    bool CommitRound(std::vector<Pending*>& round, uint64_t pings);

    std::filesystem::path path_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* addPings_ = nullptr;
    size_t loadedAtStart_ = 0;

    mutable std::shared_mutex indexMutex_;
    RankIndex index_;
    uint64_t nextSequence_ = 1;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::condition_variable stopRequested_;
    std::vector<Pending*> queue_;
    bool stopping_ = false;
    std::thread writer_;
    std::thread checkpointer_;
    sqlite3* checkpointDb_ = nullptr;

    std::atomic<uint64_t> pingsUnwritten_{0};
    std::atomic<uint64_t> pingsTotal_{0};
};

}  // namespace dh
