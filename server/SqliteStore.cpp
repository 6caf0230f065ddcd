#include "SqliteStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#endif
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <climits>
#include <optional>
#include <shared_mutex>

#include "DataFolder.h"
#include "LogFiles.h"
#include "OwnerTable.h"
#include "PlayersTable.h"
#include "ServerLog.h"
#include "ThreadName.h"
#include "UploadDecoder.h"

namespace dh {

namespace {

constexpr size_t BatchReserve = 256;
// The apply thread holds the index to itself for this many uploads at a time.
constexpr size_t ApplyStretch = 8;
// A fold writes this many players a transaction, in id order, and copies them out of the index
// this many at a time.
constexpr size_t FoldRows = PlayersTable::RowsPerTransaction;
constexpr size_t FoldCopyStretch = 32;
// A fold sorts this many changed players at a time (16 bytes each).
constexpr size_t FoldSortLimit = size_t{1} << 20;
// Below the request threads (0): see FoldLoop.
constexpr int FoldNiceness = 10;
// How often the fold thread looks for work when the writer has not woken it.
constexpr auto FoldCheckInterval = std::chrono::milliseconds(100);

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& dataDir, std::string& error,
                                               LogLimits logLimits, SyncLog syncLog) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->logLimits_ = logLimits;
    store->syncLog_ = syncLog ? std::move(syncLog) : [](int fd) { return ::fdatasync(fd) == 0; };
    if (!store->Initialise(dataDir, error)) {
        return nullptr;
    }
    SqliteStore* raw = store.get();
    store->answerer_ = StartNamedThread("lb-answer", [raw] { raw->AnswerLoop(); });
    store->syncer_ = StartNamedThread("lb-sync", [raw] { raw->SyncLoop(); });
    store->applier_ = StartNamedThread("lb-apply", [raw] { raw->ApplyLoop(); });
    store->writer_ = StartNamedThread("lb-write", [raw] { raw->WriterLoop(); });
    store->folder_ = StartNamedThread("lb-fold", [raw] { raw->FoldLoop(); });
    return store;
}

bool SqliteStore::Initialise(const std::filesystem::path& dataDir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot create data folder " + dataDir.string() + ": " + ec.message();
        return false;
    }
    // Two servers on one file would each keep their own index and answer from stale data.
    auto lockPath = dataDir / "leaderboard.lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error = "cannot open " + lockPath.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another server already uses the data folder " + dataDir.string()
                                     : "cannot lock " + lockPath.string() + ": " + std::strerror(errno);
        return false;
    }
    dataDir_ = dataDir;
    madeNow_ = DataFolder::IsUnused(dataDir);
    path_ = DataFolder::Prepare(dataDir, error);
    if (path_.empty()) {
        return false;
    }
    UploadLog::RemoveLeftovers(dataDir);
    logFiles_ = std::make_unique<LogFiles>(dataDir, logLimits_.fileBytes, logLimits_.freeBytes);
    table_ = PlayersTable::Open(path_, error);
    if (!table_) {
        return false;
    }
    owners_ = OwnerTable::Open(dataDir / "owners.db", error);
    if (!owners_) {
        return false;
    }
    progress_ = ProgressTable::Open(dataDir / "progress.db", error);
    if (!progress_) {
        return false;
    }
    return LoadRecords(error) && OpenLog(error);
}

SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    switchDone_.notify_all();
    // The writer writes what is still waiting, then stops the apply thread once it is done.
    if (writer_.joinable()) {
        writer_.join();
    } else {
        std::lock_guard lock(applyMutex_);
        applyStop_ = true;
    }
    applyReady_.notify_one();
    if (applier_.joinable()) {
        applier_.join();
    }
    // Sets a thread's stop flag under its mutex, wakes it and waits for it to end.
    auto stop = [](std::mutex& mutex, bool& flag, std::condition_variable& wake, std::thread& thread) {
        {
            std::lock_guard lock(mutex);
            flag = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    };
    stop(syncMutex_, syncStop_, syncWake_, syncer_);
    // The others hand it every batch they finish.
    stop(answerMutex_, answerStop_, answerWake_, answerer_);
    // Last: with nothing else left running it folds the whole log, so that the next start has
    // nothing to replay.
    stop(foldMutex_, foldStop_, foldWake_, folder_);
    log_.reset();
    table_.reset();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

bool SqliteStore::LoadRecords(std::string& error) {
    auto started = std::chrono::steady_clock::now();
    size_t skipped = 0;
    uint64_t highestSequence = 0;
    bool loaded = table_->Load(index_, skipped, highestSequence, error);
    uint64_t nextSequence = highestSequence + 1;
    auto read = std::chrono::steady_clock::now();
    index_.FinishLoad();
    if (!loaded) {
        return false;
    }
    if (skipped > 0) {
        ServerLog::Warn("ignored " + std::to_string(skipped) + " malformed rows in " + path_.string());
    }
    loadedAtStart_ = index_.Count();
    auto seconds = [](auto from, auto to) {
        return std::to_string(std::chrono::duration<double>(to - from).count());
    };
    ServerLog::Info("loaded " + std::to_string(loadedAtStart_) + " players: rows read in " +
                    seconds(started, read) + " s, index built in " +
                    seconds(read, std::chrono::steady_clock::now()) + " s");
#ifdef __GLIBC__
    // Building the index freed hundreds of megabytes of scratch between the chunks it keeps; the
    // allocator would hold on to them for ever.
    malloc_trim(0);
#endif
    places_ = PlaceBook(nextSequence);

    uint64_t pings = 0;
    if (!table_->ReadCounter(PlayersTable::PingsCounter, pings, error)) {
        return false;
    }
    pingsTotal_ = pings;
    return true;
}

std::string SqliteStore::Describe() const {
    return "sqlite " + path_.string();
}

namespace {

#ifdef __linux__
void WakeWaiters(std::atomic<int>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
#endif

}  // namespace

void SqliteStore::Batch::Finish(State result) {
    for (auto& then : thens) {
        then(result == Stored);
    }
    state.store(result, std::memory_order_release);
    // Waking a hundred sleeping threads costs about a millisecond of the waker's time, which
    // the apply thread needs for the next batch. So it wakes one, and the first request thread
    // that sees the result wakes all the others (Wait()). Each waiter holds the batch, so it
    // outlives these calls.
#ifdef __linux__
    WakeWaiters(state, 1);
#else
    state.notify_all();
#endif
}

void SqliteStore::Batch::StepDone() {
    int left = stepsLeft.fetch_sub(1, std::memory_order_acq_rel);
    assert(left >= 1 && "a batch is answered once, after both of its steps");
    if (left == 1) {
        Finish(syncFailed.load(std::memory_order_relaxed) ? Failed : Stored);
    }
}

int SqliteStore::Batch::Wait() {
    int result;
    while ((result = state.load(std::memory_order_acquire)) == Waiting) {
        // Straight to sleep: the standard wait first spins and yields, which with hundreds of
        // waiting requests costs the writer's threads their processor time.
#ifdef __linux__
        syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAIT_PRIVATE, Waiting, nullptr, nullptr, 0);
#else
        state.wait(Waiting, std::memory_order_acquire);
#endif
    }
#ifdef __linux__
    if (!wokeAll.exchange(true, std::memory_order_relaxed)) {
        WakeWaiters(state, INT_MAX);
    }
#endif
    return result;
}

std::shared_ptr<SqliteStore::Batch> SqliteStore::JoinOpenBatch(const PlayerRecord* record,
                                                               std::function<void(bool)>* done) {
    std::shared_ptr<Batch> batch;
    bool wakeWriter = false;
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) {
            return nullptr;
        }
        if (!open_) {
            open_ = std::make_shared<Batch>();
            open_->records.reserve(BatchReserve);
        }
        // The batch owns its records: the writer reads them after the caller has returned.
        if (record) {
            open_->records.push_back(*record);
        }
        if (done) {
            open_->thens.push_back(std::move(*done));
        }
        batch = open_;
        wakeWriter = writerWaiting_;
        writerWaiting_ = false;
    }
    if (wakeWriter) {
        queueReady_.notify_one();
    }
    return batch;
}

bool SqliteStore::Submit(const PlayerRecord& record) {
    std::shared_ptr<Batch> batch = JoinOpenBatch(&record, nullptr);
    return batch && batch->Wait() == Batch::Stored;
}

bool SqliteStore::SubmitThen(const PlayerRecord& record, std::function<void(bool)> done) {
    if (!JoinOpenBatch(&record, &done)) {
        done(false);
    }
    return true;
}

std::optional<std::vector<TopEntry>> SqliteStore::Top(size_t count) {
    std::shared_lock lock(indexLock_);
    return index_.Top(count);
}

std::optional<RankAnswer> SqliteStore::Rank(std::string_view id) {
    std::shared_lock lock(indexLock_);
    return RankAnswer{index_.Position(id), index_.Count()};
}

std::optional<std::string> SqliteStore::OwnerVerifier(std::string_view id) {
    return owners_->Verifier(id);
}

std::optional<std::string> SqliteStore::BindOwner(std::string_view id, std::string_view verifier) {
    return owners_->Bind(id, verifier);
}

std::optional<std::string> SqliteStore::KnownOwnerVerifier(std::string_view id) {
    return owners_->Known(id);
}

bool SqliteStore::SubmitProfile(const PlayerRecord& record) {
    PlayerRecord kept = record;
    {
        std::shared_lock lock(indexLock_);
        if (auto stored = index_.Find(record.id)) {
            kept.score = stored->score;
        }
    }
    return Submit(kept);
}

std::optional<std::string> SqliteStore::Progress(std::string_view id) {
    return progress_->Read(id);
}

LeaderboardStore::ProgressWrite SqliteStore::StoreProgress(std::string_view id, std::string_view expected,
                                                           std::string_view progress,
                                                           std::optional<int32_t> score) {
    // The progress first: once it is on disk the event counts, and a score that a crash kept
    // off the board is ranked again by the game's retry (a duplicate ranks the stored progress).
    switch (progress_->Write(id, expected, progress)) {
        case ProgressTable::Outcome::Changed:
            return ProgressWrite::Changed;
        case ProgressTable::Outcome::Failed:
            return ProgressWrite::Failed;
        case ProgressTable::Outcome::Written:
            break;
    }
    if (!score) {
        return ProgressWrite::Stored;
    }
    PlayerRecord record;
    {
        std::shared_lock lock(indexLock_);
        if (auto stored = index_.Record(id)) {
            record = std::move(*stored);
        }
    }
    record.id = std::string(id);
    record.score = *score;
    return Submit(record) ? ProgressWrite::Stored : ProgressWrite::Failed;
}

std::optional<ScoreMode> SqliteStore::SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) {
    return DataFolder::SettleScoreMode(dataDir_, wanted, madeNow_, error);
}

bool SqliteStore::CheckCommit() {
    // An upload with no records: it joins the open batch, or makes one, and the writer commits it
    // (the ping count row is written even when nothing else is).
    std::shared_ptr<Batch> batch = JoinOpenBatch(nullptr, nullptr);
    return batch && batch->Wait() == Batch::Stored;
}

void SqliteStore::CountPing() {
    pingsTotal_.fetch_add(1);
    pingsUnwritten_.fetch_add(1);
}

std::optional<uint64_t> SqliteStore::PingCount() {
    return pingsTotal_.load();
}

void SqliteStore::WriterLoop() {
    for (;;) {
        std::shared_ptr<Batch> batch;
        bool last = false;
        {
            std::unique_lock lock(queueMutex_);
            if (!open_ && !stopping_ && !nextLog_) {
                // Pings are not waited for; a quiet second is the moment to write their count.
                writerWaiting_ = true;
                queueReady_.wait_for(lock, std::chrono::seconds(1),
                                     [&] { return stopping_ || open_ || nextLog_; });
                writerWaiting_ = false;
            }
            if (!log_ && awaitingFirstLog_ && !nextLog_ && !stopping_) {
                // Start, with the log replayed: uploads wait in the open batch until the fold
                // thread has folded the replay and made the writer's file.
                writerWaiting_ = true;
                queueReady_.wait_for(lock, std::chrono::seconds(1),
                                     [&] { return stopping_ || nextLog_ || !awaitingFirstLog_; });
                writerWaiting_ = false;
                continue;
            }
            batch.swap(open_);
            // Once stopping_ is set nothing joins a batch any more, so this one is the last.
            last = stopping_;
            if (nextLog_) {
                // Everything appended to the old file is with the sync thread already.
                log_ = std::move(nextLog_);
                switched_ = true;
                handedAtSwitch_ = handed_;
                pingsAtSwitch_ = pingsLogged_;
                logFull_ = false;
                noRoom_.store(false, std::memory_order_relaxed);
                foldDue_.store(false, std::memory_order_relaxed);
                switchDone_.notify_all();
            }
        }
        uint64_t pings = pingsUnwritten_.exchange(0);
        if (batch || pings > 0) {
            bool ok = AppendBatch(batch.get(), pings);
            if (!ok) {
                pingsUnwritten_.fetch_add(pings);
            }
            if (batch && ok) {
                {
                    std::lock_guard lock(syncMutex_);
                    toSync_.push_back(batch);
                }
                syncWake_.notify_one();
                HandToApplier(std::move(batch));
                ++handed_;
                places_.Committed();
            } else if (batch) {
                batch->Finish(Batch::Failed);
            }
        }
        if (last) {
            break;
        }
    }
    {
        std::lock_guard lock(applyMutex_);
        applyStop_ = true;
    }
    applyReady_.notify_one();
}

void SqliteStore::HandToApplier(std::shared_ptr<Batch> batch) {
    std::unique_lock lock(applyMutex_);
    // The index must hold the previous batch before the writer places the uploads of the next.
    applyDone_.wait(lock, [&] { return !toApply_ && !applying_; });
    assert(batch->sequences.size() == batch->records.size() && "every upload of a batch has its place");
    toApply_ = std::move(batch);
    lock.unlock();
    applyReady_.notify_one();
}

void SqliteStore::ApplyLoop() {
    std::vector<std::shared_ptr<Batch>> applied;
    std::vector<uint32_t> nodes;
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(applyMutex_);
            applyReady_.wait(lock, [&] { return toApply_ || applyStop_; });
            if (!toApply_) {
                return;
            }
            batch = std::move(toApply_);
            toApply_ = nullptr;
            applying_ = true;
        }
        const size_t count = batch->records.size();
        // Readers wait for the index at most one short stretch at a time. This thread alone
        // changes the index, so it walks each stretch's paths first without holding readers off:
        // in the hold they are in the cache, a few microseconds an upload instead of tens.
        for (size_t i = 0; i < count;) {
            for (size_t j = i, end = std::min(count, i + ApplyStretch); j < end; ++j) {
                index_.Warm(batch->records[j].id, batch->records[j].score, batch->sequences[j]);
            }
            index_.MakeRoom(ApplyStretch);
            std::unique_lock lock(indexLock_);
            for (size_t end = std::min(count, i + ApplyStretch); i < end; ++i) {
                nodes.push_back(index_.Upsert(batch->records[i], batch->sequences[i]));
            }
        }
        {
            std::lock_guard lock(changedMutex_);
            for (uint32_t node : nodes) {
                MarkChanged(node);
            }
        }
        nodes.clear();
        {
            std::lock_guard lock(applyMutex_);
            applying_ = false;
        }
        applyDone_.notify_one();
        applied.push_back(std::move(batch));
        StepsDone(applied);
        applied_.fetch_add(1, std::memory_order_release);
        // Only this thread changes the index, so it may grow the id table while readers go on.
        if (index_.GrowTableStep(count)) {
            std::vector<uint32_t> old;
            {
                std::unique_lock lock(indexLock_);
                old = index_.InstallGrownTable();
            }
        }
    }
}

void SqliteStore::SyncLoop() {
    std::vector<std::shared_ptr<Batch>> batches;
    for (;;) {
        {
            std::unique_lock lock(syncMutex_);
            syncWake_.wait(lock, [&] { return syncStop_ || !toSync_.empty(); });
            if (toSync_.empty()) {
                return;
            }
            batches.swap(toSync_);
        }
        // Every batch listed so far is appended to its log file: one fdatasync covers them all
        // (two, for the batches around the writer's switch to a new file).
        const UploadLog::File* synced = nullptr;
        bool ok = true;
        for (auto& batch : batches) {
            if (batch->log.get() != synced) {
                synced = batch->log.get();
                if (!syncLog_(synced->Descriptor())) {
                    int failure = errno;
                    ServerLog::Error("store: cannot bring " + synced->Path().string() +
                                     " to disk: " + std::strerror(failure));
                    ok = false;
                }
            }
        }
        for (auto& batch : batches) {
            batch->syncFailed.store(!ok, std::memory_order_relaxed);
            batch->log.reset();
        }
        StepsDone(batches);
    }
}

void SqliteStore::StepsDone(std::vector<std::shared_ptr<Batch>>& batches) {
    {
        std::lock_guard lock(answerMutex_);
        toAnswer_.insert(toAnswer_.end(), std::make_move_iterator(batches.begin()),
                         std::make_move_iterator(batches.end()));
    }
    answerWake_.notify_one();
    batches.clear();
}

void SqliteStore::AnswerLoop() {
    // Answering a batch's requests hands each answer to its connection's thread, a few
    // microseconds apiece: done here, it holds up neither the next fdatasync nor the next batch
    // into the index.
    std::vector<std::shared_ptr<Batch>> batches;
    for (;;) {
        {
            std::unique_lock lock(answerMutex_);
            answerWake_.wait(lock, [&] { return answerStop_ || !toAnswer_.empty(); });
            if (toAnswer_.empty()) {
                return;
            }
            batches.swap(toAnswer_);
        }
        for (auto& batch : batches) {
            batch->StepDone();
        }
        batches.clear();
    }
}

bool SqliteStore::AppendBatch(Batch* batch, uint64_t pings) {
    static const std::vector<PlayerRecord> NoRecords;
    static const std::vector<uint64_t> NoSequences;
    if (batch) {
        const auto& records = batch->records;
        batch->sequences.resize(records.size());
        std::shared_lock lock(indexLock_);
        for (size_t i = 0; i < records.size(); ++i) {
            batch->sequences[i] = places_.Place(records[i], index_.Find(records[i].id));
        }
    }
    bool full = false;
    {
        std::lock_guard lock(queueMutex_);
        full = !log_ || logFull_;
    }
    if (full) {
        // No file with room (a full disk): refused, and nothing is lost of what was answered.
        places_.Failed();
        return false;
    }
    // A batch without records is a health check: its frame is what the commit brings to disk.
    frame_.clear();
    UploadLog::AppendFrame(frame_, log_->Generation(), pings, batch ? batch->records : NoRecords,
                           batch ? batch->sequences : NoSequences);
    // Past the file's made size a write needs new space on the disk (a fold that lags behind a
    // stream of uploads: the file grows, as it always could). Without that space, or when the
    // write fails, the file takes nothing more, so that it can be folded whole and made the next
    // file in place.
    bool room =
        log_->End() + frame_.size() <= log_->Capacity() || logFiles_->FreeNow() >= frame_.size() + (1u << 20);
    bool appended = room && log_->Append(frame_);
    int failure = errno;
    if (!appended) {
        {
            std::lock_guard lock(queueMutex_);
            logFull_ = true;
            handedAtFull_ = handed_;
            pingsAtFull_ = pingsLogged_;
        }
        noRoom_.store(true, std::memory_order_relaxed);
        fullTimes_.fetch_add(1, std::memory_order_relaxed);
        ServerLog::Error("store: cannot write to the upload log " + log_->Path().string() + " (" +
                         (room ? std::strerror(failure) : "the disk is full") +
                         "): uploads are refused until it is folded and started over");
        foldDue_.store(true, std::memory_order_relaxed);
        {
            // Taken so that the fold thread either sees the new count or already waits for it.
            std::lock_guard lock(foldMutex_);
        }
        foldWake_.notify_one();
        places_.Failed();
        return false;
    }
    pingsLogged_ += pings;
    if (log_->End() >= logLimits_.foldBytes && !foldDue_.exchange(true, std::memory_order_relaxed)) {
        foldWake_.notify_one();
    }
    if (batch) {
        batch->log = log_;
    }
    return true;
}

void SqliteStore::MarkChanged(uint32_t node) {
    size_t word = node / 64;
    if (word >= changed_.size()) {
        changed_.resize(std::max(word + 1, changed_.size() * 2), 0);
    }
    changed_[word] |= uint64_t{1} << (node % 64);
}

bool SqliteStore::OpenLog(std::string& error) {
    uint64_t folded = 0;
    if (!table_->ReadCounter(PlayersTable::FoldedCounter, folded, error)) {
        return false;
    }

    // What the table does not hold yet, in the order it was logged; a record the table (or an
    // earlier frame) holds a later upload of is left as it is.
    uint64_t highest = folded;
    std::vector<UploadLog::Listed> toReplay = logFiles_->Sort(folded, highest);
    uint64_t nextSequence = places_.NextSequence();
    size_t frames = 0;
    size_t uploads = 0;
    size_t skipped = 0;
    uint64_t pings = 0;
    bool replayed = false;
    for (const auto& file : toReplay) {
        replayed = true;
        int64_t end = UploadLog::Replay(
            file,
            [&](UploadLog::Frame& frame) {
                ++frames;
                pings += frame.pings;
                for (auto& upload : frame.uploads) {
                    const PlayerRecord& record = upload.record;
                    if (!UploadDecoder::IsValidId(record.id) || record.score < 0 ||
                        record.profileImageNumber < 0 || upload.sequence == 0) {
                        ++skipped;
                        continue;
                    }
                    ++uploads;
                    nextSequence = std::max(nextSequence, upload.sequence + 1);
                    auto stored = index_.Find(record.id);
                    if (!stored || stored->sequence < upload.sequence ||
                        (stored->sequence == upload.sequence && index_.Record(record.id) != record)) {
                        std::lock_guard lock(changedMutex_);
                        MarkChanged(index_.Upsert(record, upload.sequence));
                    }
                }
            },
            error);
        if (end < 0) {
            return false;
        }
    }
    places_ = PlaceBook(nextSequence);
    pingsTotal_ += pings;
    pingsAtStart_ = pingsTotal_;
    if (replayed) {
        // The fold thread folds them first thing, before the writer gets a file (FoldAtStart):
        // so a start needs no new space, and a crash loop does not pile up log files.
        ServerLog::Info("replayed " + std::to_string(uploads) + " uploads in " + std::to_string(frames) +
                        " frames of the upload log" +
                        (skipped > 0 ? " (" + std::to_string(skipped) + " malformed left out)" : ""));
        generation_ = highest;
        awaitingFirstLog_ = true;
        return true;
    }
    generation_ = highest + 1;
    std::string why;
    log_ = logFiles_->Make(generation_, why);
    writerFileMade_ = log_ != nullptr;
    if (!log_) {
        // Reads need no log: the board is served, and uploads are refused until there is room.
        noRoom_.store(true, std::memory_order_relaxed);
        ServerLog::Error("store: no room for the upload log (" + why +
                         "): uploads are refused until there is; the board is served as usual");
    }
    return true;
}

std::string SqliteStore::Trouble() const {
    if (noRoom_.load(std::memory_order_relaxed)) {
        return "no room for the upload log: uploads are refused until there is";
    }
    std::lock_guard lock(troubleMutex_);
    return foldTrouble_;
}

void SqliteStore::SetFoldTrouble(std::string why) {
    std::lock_guard lock(troubleMutex_);
    foldTrouble_ = std::move(why);
}

void SqliteStore::InstallLog(std::shared_ptr<UploadLog::File> file) {
    {
        std::lock_guard lock(queueMutex_);
        assert(!nextLog_ && "one next file at a time: the writer switches to it before another is made");
        assert((!log_ || logFull_ || awaitingFirstLog_) &&
               "installed only for a writer without a file with room");
        nextLog_ = std::move(file);
        awaitingFirstLog_ = false;
    }
    writerFileMade_ = true;
    queueReady_.notify_all();
}

std::vector<uint64_t> SqliteStore::TakeChanged() {
    std::vector<uint64_t> changed;
    std::lock_guard lock(changedMutex_);
    changed.swap(changed_);
    return changed;
}

namespace {

// A changed node and where its id sorts: ids are up to 20 digits, each kept as digit + 1 in four
// bits from the top, so that comparing the numbers compares the ids as text.
struct FoldKey {
    uint64_t high = 0;  // the first 16 digits
    uint32_t low = 0;   // the other 4
    uint32_t node = 0;

    static FoldKey Of(std::string_view id, uint32_t node) {
        FoldKey key{0, 0, node};
        for (size_t i = 0; i < id.size() && i < 20; ++i) {
            uint64_t nibble = static_cast<uint64_t>(id[i] - '0' + 1) & 0xf;
            if (i < 16) {
                key.high |= nibble << (60 - 4 * i);
            } else {
                key.low |= static_cast<uint32_t>(nibble) << (28 - 4 * (i - 16));
            }
        }
        return key;
    }
    bool operator<(const FoldKey& other) const {
        return high != other.high ? high < other.high : low < other.low;
    }
};

}  // namespace

bool SqliteStore::WriteChanged(std::vector<uint64_t>& changed, uint64_t pings, uint64_t throughGeneration) {
    std::string error;
    std::vector<FoldKey> keys;
    std::vector<PlayerRecord> records;
    std::vector<uint64_t> sequences;
    size_t word = 0;
    bool ok = true;
    // Room for the keys is made before any hold of the index: grown inside one (megabytes of fresh
    // memory the kernel maps page by page), it kept the apply thread, and every reader behind it,
    // waiting for milliseconds.
    size_t total = 0;
    for (uint64_t bits : changed) {
        total += static_cast<size_t>(std::popcount(bits));
    }
    keys.reserve(std::min(total, FoldSortLimit));
    constexpr size_t WordsPerHold = FoldCopyStretch / 4;
    for (bool lastPass = false; ok && !lastPass;) {
        // The changed nodes in the table's order, up to FoldSortLimit of them at a time: a page of
        // the table then is read and written once for all of its players that changed, where
        // the index's order would write it once for each.
        keys.clear();
        char id[32];
        while (word < changed.size() && keys.size() + 64 * WordsPerHold <= FoldSortLimit) {
            std::shared_lock lock(indexLock_);
            for (size_t end = std::min(changed.size(), word + WordsPerHold); word < end; ++word) {
                for (uint64_t bits = changed[word]; bits != 0; bits &= bits - 1) {
                    auto node =
                        static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
                    keys.push_back(FoldKey::Of(std::string_view(id, index_.IdAt(node, id)), node));
                }
            }
        }
        lastPass = word == changed.size();
        std::sort(keys.begin(), keys.end());

        // At least one transaction: the last one writes the counters even when nothing changed.
        size_t first = 0;
        do {
            size_t count = std::min(keys.size() - first, FoldRows);
            bool last = lastPass && first + count == keys.size();
            records.resize(count);
            sequences.resize(count);
            for (size_t i = 0; i < count;) {
                // Short holds: the apply thread waits for each to end.
                std::shared_lock lock(indexLock_);
                for (size_t end = std::min(count, i + FoldCopyStretch); i < end; ++i) {
                    records[i] = index_.RecordAt(keys[first + i].node, sequences[i]);
                }
            }
            // Only the last transaction waits for the disk, and with it every one before (WAL).
            if (!table_->Begin(last, error)) {
                ServerLog::Error("store: cannot begin a fold: " + error);
                return false;
            }
            ok = table_->Write(records, sequences, error) &&
                 // The last transaction says what the table now holds.
                 (!last || (table_->SetCounter(PlayersTable::PingsCounter, pings, error) &&
                            table_->SetCounter(PlayersTable::FoldedCounter, throughGeneration, error))) &&
                 table_->Commit(error);
            if (!ok) {
                ServerLog::Error("store: a fold failed: " + error);
                table_->Rollback();
            }
            first += count;
        } while (ok && first < keys.size());
    }
    if (!ok) {
        return false;
    }
    std::fill(changed.begin(), changed.end(), 0);
    table_->AfterFold();
    return true;
}

bool SqliteStore::FoldThrough(uint64_t handed, uint64_t pings, uint64_t throughGeneration) {
    // Every batch up to the point is in the index once the apply thread is done with it.
    while (applied_.load(std::memory_order_acquire) < handed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    assert(throughGeneration <= generation_ && "a fold covers no file the writer has not begun");
    std::vector<uint64_t> changed = TakeChanged();
    auto started = std::chrono::steady_clock::now();
    size_t players = 0;
    for (uint64_t bits : changed) {
        players += static_cast<size_t>(std::popcount(bits));
    }
    if (!WriteChanged(changed, pingsAtStart_ + pings, throughGeneration)) {
        // Nothing is lost: the marks go back, and the next try covers them.
        std::lock_guard lock(changedMutex_);
        changed_.resize(std::max(changed_.size(), changed.size()), 0);
        for (size_t word = 0; word < changed.size(); ++word) {
            changed_[word] |= changed[word];
        }
        return false;
    }
    logFiles_->Folded();
    ServerLog::Debug(
        "store: folded " + std::to_string(players) + " changed players into the table in " +
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()) +
        " s");
    return true;
}

bool SqliteStore::FoldAtStart() {
    // The newest replayed file, once folded, becomes the writer's under the next generation; the
    // older ones become spares.
    auto newest = UploadLog::PathOf(logFiles_->Dir(), generation_);
    logFiles_->TakeUnfolded(newest);
    if (!FoldThrough(0, 0, generation_)) {
        logFiles_->AddUnfolded(newest);
        SetFoldTrouble("the upload log replayed at start cannot be folded into the table (see the log)");
        std::lock_guard lock(queueMutex_);
        awaitingFirstLog_ = false;  // uploads are refused now rather than wait without end
        return false;
    }
    std::string error;
    std::shared_ptr<UploadLog::File> file = logFiles_->Restart(newest, generation_ + 1, error);
    if (!file) {
        ServerLog::Error("store: cannot start the upload log: " + error);
        SetFoldTrouble("cannot start the upload log: " + error);
        logFiles_->AddUnfolded(newest);  // folded, but tried again as the writer's file
        std::lock_guard lock(queueMutex_);
        awaitingFirstLog_ = false;
        return false;
    }
    generation_ = file->Generation();
    noRoom_.store(false, std::memory_order_relaxed);
    InstallLog(std::move(file));
    return true;
}

bool SqliteStore::FoldLog() {
    std::string error;
    if (retry_) {
        // The writer switched files for a fold that then failed: the same fold again, without
        // another new file each time (which would take up the disk a failing fold needs).
        if (!FoldThrough(retry_->handed, retry_->pings, retry_->throughGeneration)) {
            return false;
        }
        retry_.reset();
        return true;
    }
    bool full = false;
    uint64_t handed = 0;
    uint64_t pings = 0;
    {
        std::unique_lock lock(queueMutex_);
        if (nextLog_) {
            // A file made for the writer that it has not taken yet: until it has, its full file
            // still looks full, and folding it again would start over the file just made.
            switchDone_.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return !nextLog_ || stopping_; });
            return true;
        }
        full = logFull_;
        handed = handedAtFull_;
        pings = pingsAtFull_;
    }
    std::shared_ptr<UploadLog::File> next = logFiles_->Make(generation_ + 1, error);
    if (!next && !full) {
        // The writer's file still has room; this is said on /healthz, and tried again.
        ServerLog::Error("store: no room for the next upload log: " + error);
        SetFoldTrouble("no room for the next upload log, uploads stop when the current one is full: " +
                       error);
        return false;
    }
    if (!next) {
        // No room anywhere: the writer's full file is folded whole, then made the next file in place.
        if (!FoldThrough(handed, pings, generation_)) {
            SetFoldTrouble("the upload log is full and cannot be folded into the table (see the log)");
            return false;
        }
        std::shared_ptr<UploadLog::File> file =
            logFiles_->Restart(UploadLog::PathOf(logFiles_->Dir(), generation_), generation_ + 1, error);
        if (!file) {
            ServerLog::Error("store: cannot start a new upload log: " + error);
            SetFoldTrouble("cannot start a new upload log: " + error);
            return false;
        }
        generation_ = file->Generation();
        InstallLog(std::move(file));
        return true;
    }
    {
        std::unique_lock lock(queueMutex_);
        nextLog_ = next;
        switched_ = false;
        queueReady_.notify_all();
        switchDone_.wait(lock, [&] { return switched_ || stopping_; });
        if (!switched_) {
            // Stopping: the final fold covers the new file too.
            nextLog_.reset();
            generation_ = next->Generation();
            return false;
        }
        handed = handedAtSwitch_;
        pings = pingsAtSwitch_;
    }
    logFiles_->AddUnfolded(UploadLog::PathOf(logFiles_->Dir(), generation_));
    generation_ = next->Generation();
    if (!FoldThrough(handed, pings, generation_ - 1)) {
        retry_ = FoldPoint{handed, pings, generation_ - 1};
        return false;
    }
    return true;
}

void SqliteStore::FoldLoop() {
    // Folds wait; requests do not. Where the processors are all busy the scheduler gives this
    // thread's turn to the connection threads first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), FoldNiceness);
    for (;;) {
        {
            std::unique_lock lock(foldMutex_);
            if (foldWake_.wait_for(lock, FoldCheckInterval,
                                   [&] { return foldStop_ || foldDue_.load(std::memory_order_relaxed); }) &&
                foldStop_) {
                break;
            }
        }
        bool tried = true;
        bool ok = true;
        if (!writerFileMade_) {
            // Start: the replayed log is folded before the writer gets a file; or there was no
            // room for the first file, and it is tried again.
            if (logFiles_->HasUnfolded()) {
                ok = FoldAtStart();
            } else {
                std::string why;
                std::shared_ptr<UploadLog::File> file = logFiles_->Make(generation_, why);
                ok = file != nullptr;
                if (ok) {
                    ServerLog::Info("store: the upload log has room again: uploads are taken");
                    noRoom_.store(false, std::memory_order_relaxed);
                    InstallLog(std::move(file));
                }
            }
        } else if (retry_ || foldDue_.load(std::memory_order_relaxed)) {
            ok = FoldLog();
        } else {
            tried = false;
        }
        if (tried && ok) {
            SetFoldTrouble("");
        } else if (tried) {
            // A full disk, say: try again in a while, or at once when the writer's file fills up
            // meanwhile. What was answered is in the log all along.
            foldFailures_.fetch_add(1, std::memory_order_relaxed);
            uint64_t full = fullTimes_.load(std::memory_order_relaxed);
            std::unique_lock lock(foldMutex_);
            foldWake_.wait_for(lock, std::chrono::seconds(1), [&] {
                return foldStop_ || fullTimes_.load(std::memory_order_relaxed) != full;
            });
        }
    }
    // Every other thread is done: fold everything, every pings count included.
    std::vector<uint64_t> changed = TakeChanged();
    if (!WriteChanged(changed, pingsTotal_.load(), generation_)) {
        ServerLog::Error("store: the upload log is not folded; the next start replays it");
    }
}

}  // namespace dh
