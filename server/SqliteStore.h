#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "IndexLock.h"
#include "LeaderboardStore.h"
#include "PlaceBook.h"
#include "RankIndex.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// When the embedded store's writer rewinds the WAL, in WAL frames (pages of 4 KiB): once it holds
// `restartFrames` and at most `restMaxFrames` are left to copy into the file, or once it holds
// `hardLimitFrames`, whatever is left. The defaults suit production; tests make them small.
struct SqliteWalLimits {
    int restartFrames = 8192;     // 32 MiB
    int restMaxFrames = 256;      // 1 MiB
    int hardLimitFrames = 32768;  // 128 MiB
};

// The embedded board: a SQLite file in WAL mode holds the records, and a RankIndex rebuilt from
// it at start answers every read. Uploads wait in one open batch. The writer thread takes the
// whole batch and commits it in one transaction, which writes its pages to the WAL file without
// waiting for the disk; then the sync thread brings the WAL to disk (one fdatasync for every
// batch committed meanwhile) while the apply thread puts the batch into the index, and the
// batch's requests are released together once both are done. Meanwhile the writer already writes
// the next batch. So an upload is answered only once it is on disk and in the index, and an
// fsync is shared by whole batches. A fourth thread with its own connection copies the WAL back
// into the file (PASSIVE checkpoints, which never hold up the writer); when the WAL has grown and
// little of it is left to copy, the writer copies that rest itself, so that its next transaction
// starts the WAL from the top again.
class SqliteStore : public LeaderboardStore {
public:
    using WalLimits = SqliteWalLimits;

    // Opens or creates DIR/leaderboard.db; nullptr with a reason in error on failure.
    // `syncWal` brings the WAL file (the descriptor it is given) to disk and says whether it could;
    // fdatasync unless a test holds or fails it.
    using SyncWal = std::function<bool(int walFd)>;
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir, std::string& error,
                                             WalLimits walLimits = {}, SyncWal syncWal = {});
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string Describe() const override;
    bool Submit(const PlayerRecord& record) override;
    bool SubmitThen(const PlayerRecord& record, std::function<void(bool)> done) override;
    std::optional<std::vector<TopEntry>> Top(size_t count) override;
    std::optional<RankAnswer> Rank(std::string_view id) override;
    bool CheckCommit() override;
    void CountPing() override;
    std::optional<uint64_t> PingCount() override;

    size_t LoadedAtStart() const { return loadedAtStart_; }

private:
    // The uploads written in one transaction, and the word their requests wait on.
    struct Batch {
        enum State : int { Waiting = 0, Stored = 1, Failed = 2 };
        std::vector<PlayerRecord> records;
        std::vector<uint64_t> sequences;
        std::atomic<int> state{Waiting};
        std::atomic<bool> wokeAll{false};
        // Uploads whose requests do not wait on a thread: told the result at Finish().
        std::vector<std::function<void(bool)>> thens;

        // A committed batch is answered once it is on disk and in the index, in either order:
        // the answer thread calls StepDone() once for each (StepsDone).
        std::atomic<int> stepsLeft{2};
        std::atomic<bool> syncFailed{false};

        void Finish(State result);
        void StepDone();
        int Wait();  // until Finish(); its result
    };
    static_assert(sizeof(std::atomic<int>) == sizeof(int), "the batch state is waited on as an int");

    SqliteStore() = default;
    bool Initialise(const std::filesystem::path& dataDir, std::string& error);
    bool Execute(const char* sql, std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    sqlite3_stmt* UpsertFor(size_t rows);
    bool LoadRecords(std::string& error);
    void WriterLoop();
    void ApplyLoop();
    void CheckpointLoop();
    void SyncLoop();
    void AnswerLoop();
    // The sync or the apply thread is done with these batches: the answer thread takes it from
    // there, so that neither of them spends its time on answering requests.
    void StepsDone(std::vector<std::shared_ptr<Batch>>& batches);
    // Adds the record (if any) and the callback (if any) to the open batch, made if need be, and
    // wakes the writer; nullptr once the store is stopping (nothing is taken then).
    std::shared_ptr<Batch> JoinOpenBatch(const PlayerRecord* record, std::function<void(bool)>* done);
    bool WriteBatch(Batch* batch, uint64_t pings);
    void HandToApplier(std::shared_ptr<Batch> batch);
    void MaybeRestartWal();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    std::filesystem::path path_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    // Multi-row upserts by row count (1, 2, 4, ... MaxRowsPerStatement), prepared on first use.
    std::vector<sqlite3_stmt*> upserts_;
    sqlite3_stmt* addPings_ = nullptr;
    size_t loadedAtStart_ = 0;

    // The index: read by request threads and the writer, changed by the apply thread only.
    mutable IndexLock indexLock_;
    RankIndex index_;
    PlaceBook places_;  // writer thread only

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::shared_ptr<Batch> open_;  // the batch new uploads join
    // Hints the pipeline's threads watch for a moment before they sleep (SpinBriefly); each is
    // set and cleared under the mutex of the state it mirrors, which stays the one to go by.
    std::atomic<bool> batchOpen_{false};
    std::atomic<bool> applyBusy_{false};  // a batch handed to the apply thread, not yet in the index
    std::atomic<bool> syncQueued_{false};
    bool writerWaiting_ = false;
    bool stopping_ = false;
    std::thread writer_;

    std::mutex applyMutex_;
    std::condition_variable applyReady_;
    std::condition_variable applyDone_;
    std::shared_ptr<Batch> toApply_;
    bool applying_ = false;
    bool applyStop_ = false;
    std::thread applier_;

    // Committed batches wait here for the sync thread to bring the WAL to disk.
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::vector<std::shared_ptr<Batch>> toSync_;
    bool syncStop_ = false;
    std::thread syncer_;

    // Batches the sync or the apply thread is done with, once for each (see StepsDone).
    std::mutex answerMutex_;
    std::condition_variable answerWake_;
    std::vector<std::shared_ptr<Batch>> toAnswer_;
    std::atomic<bool> answerQueued_{false};
    bool answerStop_ = false;
    std::thread answerer_;

    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointStop_ = false;
    std::thread checkpointer_;
    sqlite3* checkpointDb_ = nullptr;
    // Our own descriptor of the file, to bring the checkpoint thread's copies to disk (see
    // CheckpointLoop).
    int flushFd_ = -1;
    int walFd_ = -1;
    SyncWal syncWal_;
    // Frames in the WAL after the writer's last commit, and how many of them the checkpoint
    // thread had copied into the file at its last round.
    std::atomic<int> walFrames_{0};
    std::atomic<int> copiedFrames_{0};
    WalLimits walLimits_;

    std::atomic<uint64_t> pingsUnwritten_{0};
    std::atomic<uint64_t> pingsTotal_{0};
};

}  // namespace dh
