#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "IndexLock.h"
#include "LeaderboardStore.h"
#include "LogFiles.h"
#include "OwnerTable.h"
#include "PlaceBook.h"
#include "PlayersTable.h"
#include "ProgressTable.h"
#include "RankIndex.h"
#include "UploadLog.h"

namespace dh {

// When the embedded store folds its upload log into the players' table: once the log's file
// holds `foldBytes`. Log files are made `fileBytes` long in advance. The defaults suit
// production (a fold every million uploads or so); tests make them small.
struct SqliteLogLimits {
    uint64_t foldBytes = 64ull << 20;
    uint64_t fileBytes = 80ull << 20;
    // Bytes free on the data folder's disk; the file system's count unless a test plays a full disk.
    std::function<uint64_t(const std::filesystem::path& dir)> freeBytes;
};

// The embedded board: a RankIndex answers every read, a SQLite file in WAL mode holds the
// records, and an upload log (UploadLog) holds what changed since the file was last brought up to
// date. Uploads wait in one open batch. The writer thread takes the whole batch, places its
// uploads among equal scores and appends it to the log as one frame; then the sync thread brings
// the log to disk (one fdatasync for every batch appended meanwhile) while the apply thread puts
// the batch into the index, and once both are done the answer thread releases the batch's
// requests together. Meanwhile the writer already appends the next batch. So an upload is
// answered only once it is on disk and in the index, and an fdatasync is shared by whole batches.
//
// The fold thread keeps the log short: once the log's file is full enough it has the writer go
// on in a new file, writes every player the index changed meanwhile into the players' table in
// large sorted transactions (only the last of a fold waits for the disk), and then needs the
// older file no more (it is reused as the next new file). With no room for a new file, the
// writer fills its own to the end and the fold then folds it whole and starts it over in place.
// At start the store loads the table, replays the log files the table does not cover yet (a
// counter in the table says which) and folds them before the writer takes an upload; a server
// stopped cleanly folds everything before it ends, so the next start has nothing to replay.
class SqliteStore : public LeaderboardStore {
public:
    using LogLimits = SqliteLogLimits;

    // Opens or creates the table in DIR (DataFolder) and its log; nullptr with a reason in error on failure.
    // `syncLog` brings a log file (the descriptor it is given) to disk and says whether it could,
    // with errno set when not; fdatasync unless a test holds or fails it.
    using SyncLog = std::function<bool(int logFd)>;
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir, std::string& error,
                                             LogLimits logLimits = {}, SyncLog syncLog = {});
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string Describe() const override;
    bool Submit(const PlayerRecord& record) override;
    bool SubmitThen(const PlayerRecord& record, std::function<void(bool)> done) override;
    std::optional<std::vector<TopEntry>> Top(size_t count) override;
    std::optional<RankAnswer> Rank(std::string_view id) override;
    std::optional<std::string> OwnerVerifier(std::string_view id) override;
    std::optional<std::string> BindOwner(std::string_view id, std::string_view verifier) override;
    std::optional<std::string> KnownOwnerVerifier(std::string_view id) override;
    bool SubmitProfile(const PlayerRecord& record) override;
    std::optional<std::string> Progress(std::string_view id) override;
    ProgressWrite StoreProgress(std::string_view id, std::string_view expected, std::string_view progress,
                                std::optional<int32_t> score) override;
    std::optional<ScoreMode> SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) override;
    bool CheckCommit() override;
    void CountPing() override;
    std::optional<uint64_t> PingCount() override;
    uint64_t BackgroundFailures() const override { return foldFailures_.load(std::memory_order_relaxed); }
    std::string Trouble() const override;

    size_t LoadedAtStart() const { return loadedAtStart_; }

private:
    // The uploads appended to the upload log as one frame, and the word their requests wait on.
    struct Batch {
        enum State : int { Waiting = 0, Stored = 1, Failed = 2 };
        std::vector<PlayerRecord> records;
        std::vector<uint64_t> sequences;
        std::atomic<int> state{Waiting};
        std::atomic<bool> wokeAll{false};
        // Uploads whose requests do not wait on a thread: told the result at Finish().
        std::vector<std::function<void(bool)>> thens;
        // The log file the batch was appended to, for the sync thread.
        std::shared_ptr<UploadLog::File> log;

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
    bool LoadRecords(std::string& error);
    void WriterLoop();
    void ApplyLoop();
    void SyncLoop();
    void AnswerLoop();
    // The sync or the apply thread is done with these batches: the answer thread takes it from
    // there, so that neither of them spends its time on answering requests.
    void StepsDone(std::vector<std::shared_ptr<Batch>>& batches);
    // Adds the record (if any) and the callback (if any) to the open batch, made if need be, and
    // wakes the writer; nullptr once the store is stopping (nothing is taken then).
    std::shared_ptr<Batch> JoinOpenBatch(const PlayerRecord* record, std::function<void(bool)>* done);
    bool AppendBatch(Batch* batch, uint64_t pings);
    void HandToApplier(std::shared_ptr<Batch> batch);
    // Replays the log files the table does not cover (the fold thread folds them first thing) and
    // makes the file to append to.
    bool OpenLog(std::string& error);
    void FoldLoop();
    // Switches the writer to a new log file and folds everything logged before; false on failure.
    bool FoldLog();
    // At start, with the log replayed and the writer waiting: folds it all, then makes the newest
    // replayed file the writer's, in place (no new space needed); false on failure.
    bool FoldAtStart();
    // Folds everything the index changed up to `handed` batches, `pings` pings logged and the log
    // files through `throughGeneration`; on failure the marks go back. Fold thread only.
    bool FoldThrough(uint64_t handed, uint64_t pings, uint64_t throughGeneration);
    // Hands the writer its next file (it switches before its next batch).
    void InstallLog(std::shared_ptr<UploadLog::File> file);
    void SetFoldTrouble(std::string why);
    // Writes the records of the nodes marked in `changed` into the players' table, then the ping
    // count and the marker that every log file up to `throughGeneration` is folded, and brings it
    // all to disk; the marks are cleared. Fold thread (or start and end) only.
    bool WriteChanged(std::vector<uint64_t>& changed, uint64_t pings, uint64_t throughGeneration);
    void MarkChanged(uint32_t node);
    std::vector<uint64_t> TakeChanged();  // the marks so far, leaving none

    std::filesystem::path path_;
    int lockFd_ = -1;
    std::unique_ptr<PlayersTable> table_;
    // Who owns which id: a file of its own beside the table (OwnerTable).
    std::unique_ptr<OwnerTable> owners_;
    // Every player's verified progress: a file of its own beside the table (ProgressTable).
    std::unique_ptr<ProgressTable> progress_;
    // The data folder, and whether this start made it (a board made now is verified by default).
    std::filesystem::path dataDir_;
    bool madeNow_ = false;
    size_t loadedAtStart_ = 0;

    // The index: read by request threads and the writer, changed by the apply thread only.
    mutable IndexLock indexLock_;
    RankIndex index_;
    PlaceBook places_;  // writer thread only

    // The nodes changed since the last fold began, one bit each: set by the apply thread (or at
    // start by the replay), handed to the fold thread whole under the mutex.
    std::mutex changedMutex_;
    std::vector<uint64_t> changed_;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::shared_ptr<Batch> open_;  // the batch new uploads join
    // A new log file the fold thread made; the writer switches to it before its next batch.
    std::shared_ptr<UploadLog::File> nextLog_;
    std::condition_variable switchDone_;
    // Set by the writer when it switches (under queueMutex_): batches handed to the apply thread
    // and pings appended, up to the end of the file it left.
    bool switched_ = false;
    uint64_t handedAtSwitch_ = 0;
    uint64_t pingsAtSwitch_ = 0;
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

    // Appended batches wait here for the sync thread to bring their log file to disk (one
    // fdatasync for all of them); the table's WAL is synced only by folds.
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::vector<std::shared_ptr<Batch>> toSync_;
    bool syncStop_ = false;
    std::thread syncer_;

    // Batches the sync or the apply thread is done with, once for each (see StepsDone).
    std::mutex answerMutex_;
    std::condition_variable answerWake_;
    std::vector<std::shared_ptr<Batch>> toAnswer_;
    bool answerStop_ = false;
    std::thread answerer_;

    // The writer's log file.
    std::shared_ptr<UploadLog::File> log_;
    std::string frame_;  // writer only
    // Set by the writer once its file holds LogLimits::foldBytes, cleared when it switches.
    std::atomic<bool> foldDue_{false};
    uint64_t handed_ = 0;               // batches handed to the apply thread; writer only
    uint64_t pingsLogged_ = 0;          // pings appended to the log since start; writer only
    std::atomic<uint64_t> applied_{0};  // batches the apply thread is done with

    std::mutex foldMutex_;
    std::condition_variable foldWake_;
    bool foldStop_ = false;
    std::thread folder_;
    // The log files: spares, and older files than the writer's that are not folded yet (a fold
    // failed). Fold thread only, but for FreeNow(), which the writer asks too.
    std::unique_ptr<LogFiles> logFiles_;
    uint64_t generation_ = 0;    // of the writer's log file, as the fold thread last made it
    uint64_t pingsAtStart_ = 0;  // the ping count the table held at start, replay included
    SyncLog syncLog_;
    // Folds that failed (counted by the fold thread, read for /metrics).
    std::atomic<uint64_t> foldFailures_{0};
    LogLimits logLimits_;

    // At start, when the log was replayed: the writer has no file until the fold thread has folded
    // the replay, and uploads wait for it meanwhile (under queueMutex_).
    bool awaitingFirstLog_ = false;
    // Set by the writer when a frame no longer fits its file and no next file was ready: nothing
    // more goes into that file, and uploads get a failure until the fold thread has folded it
    // whole and made it the next file in place (under queueMutex_, with the switch point).
    bool logFull_ = false;
    uint64_t handedAtFull_ = 0;
    uint64_t pingsAtFull_ = 0;
    // Counts the times the writer's file became full, so that a fold thread waiting out a failure
    // takes that up at once (the fold that follows needs no new space).
    std::atomic<uint64_t> fullTimes_{0};
    // Fold thread only: whether the writer has had a file since start, and the point of a fold
    // whose files were switched already but that failed (tried again without another switch).
    bool writerFileMade_ = false;
    struct FoldPoint {
        uint64_t handed = 0;
        uint64_t pings = 0;
        uint64_t throughGeneration = 0;
    };
    std::optional<FoldPoint> retry_;
    // What /healthz reports (Trouble()).
    mutable std::mutex troubleMutex_;
    std::string foldTrouble_;
    std::atomic<bool> noRoom_{false};

    std::atomic<uint64_t> pingsUnwritten_{0};
    std::atomic<uint64_t> pingsTotal_{0};
};

}  // namespace dh
