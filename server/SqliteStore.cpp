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
#include <sqlite3.h>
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
#include "ServerLog.h"
#include "ThreadName.h"
#include "UploadDecoder.h"

namespace dh {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS players ("
    " id TEXT PRIMARY KEY NOT NULL,"
    " username TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " avatar INTEGER NOT NULL,"
    " seq INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

// Appended to "INSERT INTO players (...) VALUES (?, ?, ?, ?, ?), ..." with one row per upload;
// rows of one statement are applied in order, so a later upload of the same id wins.
constexpr const char* UpsertConflictSql =
    " ON CONFLICT (id) DO UPDATE SET username = excluded.username, score = excluded.score, "
    "avatar = excluded.avatar, seq = excluded.seq";

constexpr size_t MaxRowsPerStatement = 64;
constexpr size_t BatchReserve = 256;
// The apply thread holds the index to itself for this many uploads at a time.
constexpr size_t ApplyStretch = 8;
// A fold writes this many players a transaction, in id order, and copies them out of the index
// this many at a time. SQLite's page cache holds every page a fold's transaction changes (else it
// writes pages out in the middle of the transaction, some of them many times), and is given back
// after each fold.
constexpr size_t FoldRows = 4096;
constexpr size_t FoldCopyStretch = 32;
// A fold sorts this many changed players at a time (16 bytes each).
constexpr size_t FoldSortLimit = size_t{1} << 20;
// Below the request threads (0): see FoldLoop.
constexpr int FoldNiceness = 10;
// How often the fold thread looks for work when the writer has not woken it.
constexpr auto FoldCheckInterval = std::chrono::milliseconds(100);

constexpr const char* SetCounterSql =
    "INSERT INTO counters (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = "
    "excluded.value";
// Every log file up to this generation is folded into the table.
constexpr const char* FoldedCounter = "log_folded";
constexpr const char* PingsCounter = "pings";
constexpr const char* FormatCounter = "format";

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& dataDir, std::string& error,
                                               LogLimits logLimits, SyncLog syncLog) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->logLimits_ = logLimits;
    if (!store->logLimits_.freeBytes) {
        store->logLimits_.freeBytes = [](const std::filesystem::path& dir) {
            std::error_code ec;
            auto space = std::filesystem::space(dir, ec);
            return ec ? UINT64_MAX : static_cast<uint64_t>(space.available);
        };
    }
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
    path_ = DataFolder::Prepare(dataDir, error);
    if (path_.empty()) {
        return false;
    }
    UploadLog::RemoveLeftovers(dataDir);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    // Only folds write the table, in large transactions (see WriteChanged). SQLite copies the WAL
    // back into the file as it goes, every 4 MiB: the syncs of those copies are short, and the
    // log's syncs that uploads wait for never queue behind a long one (at ten million players,
    // copies of 64 MiB made the slowest updates during a fold 30 ms; of 4 MiB, 9 ms).
    // temp_store=MEMORY: a multi-row upsert inside a transaction keeps the old pages it changes
    // for a rollback of that statement alone, and past 64 KiB SQLite would spill them into a
    // temporary file on disk.
    if (!Execute("PRAGMA journal_mode=WAL", error) || !Execute("PRAGMA synchronous=NORMAL", error) ||
        !Execute("PRAGMA wal_autocheckpoint=1024", error) || !Execute("PRAGMA temp_store=MEMORY", error) ||
        !Execute("PRAGMA journal_size_limit=67108864", error) ||
        !Execute("PRAGMA cache_size=-24576", error) || !Execute(Schema, error) ||
        !Prepare(SetCounterSql, &setCounter_, error) || !UpsertFor(1)) {
        if (error.empty()) {
            error = path_.string() + ": " + sqlite3_errmsg(db_);
        }
        return false;
    }
    // The table records its format too, for a copy of it taken out of its folder.
    uint64_t format = 0;
    if (!ReadCounter(FormatCounter, format, error)) {
        return false;
    }
    if (format > static_cast<uint64_t>(DataFolder::Format)) {
        error = path_.string() + " is in format " + std::to_string(format) +
                ", written by a newer release; this release reads format " +
                std::to_string(DataFolder::Format);
        return false;
    }
    if (format < static_cast<uint64_t>(DataFolder::Format)) {
        sqlite3_reset(setCounter_);
        sqlite3_bind_text(setCounter_, 1, FormatCounter, -1, SQLITE_STATIC);
        sqlite3_bind_int64(setCounter_, 2, DataFolder::Format);
        int status = sqlite3_step(setCounter_);
        sqlite3_reset(setCounter_);
        if (status != SQLITE_DONE) {
            error = path_.string() + ": cannot record the format: " + sqlite3_errmsg(db_);
            return false;
        }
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
    for (sqlite3_stmt* upsert : upserts_) {
        sqlite3_finalize(upsert);
    }
    sqlite3_finalize(setCounter_);
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

bool SqliteStore::Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string(path_.string()) + ": " + (message ? message : "unknown error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteStore::Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK) {
        error = path_.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

namespace {

// Start-up reading on several connections at once, each over its own stretch of ids. The stretches
// are cut between the lowest and the highest id as if ids were evenly spread, which fits ids
// handed out in sequence; whatever the ids, the stretches together cover every row once.
std::vector<std::string> SplitKeys(const std::string& lowest, const std::string& highest, size_t parts) {
    size_t common = 0;
    while (common < lowest.size() && common < highest.size() && lowest[common] == highest[common]) {
        ++common;
    }
    constexpr size_t Digits = 15;
    auto fraction = [&](const std::string& id) {
        uint64_t value = 0;
        for (size_t i = 0; i < Digits; ++i) {
            char c = common + i < id.size() ? id[common + i] : '0';
            value = value * 10 + static_cast<uint64_t>(std::clamp(c - '0', 0, 9));
        }
        return value;
    };
    uint64_t low = fraction(lowest);
    uint64_t high = fraction(highest);
    std::vector<std::string> keys;
    for (size_t i = 1; high > low && i < parts; ++i) {
        uint64_t value = low + static_cast<uint64_t>(static_cast<long double>(high - low) * i / parts);
        std::string digits(Digits, '0');
        for (size_t d = Digits; d-- > 0; value /= 10) {
            digits[d] = static_cast<char>('0' + value % 10);
        }
        std::string key = highest.substr(0, common) + digits;
        if (keys.empty() || key > keys.back()) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

// Rows travel from the reading threads to the index in blocks of a fixed pool, made by the loading
// thread: threads that allocated their own would leave their memory with their allocator arenas.
// The readers check and pack the rows, so the loading thread only copies them into the index.
struct RowBlocks {
    static constexpr size_t BlockRecords = 4096;
    std::mutex mutex;
    std::condition_variable freed;   // a reader may take a block
    std::condition_variable filled;  // the loading thread has a block, or the last reader is done
    std::vector<RankIndex::LoadBlock*> free;
    std::vector<RankIndex::LoadBlock*> full;
    size_t readersLeft = 0;
    size_t skipped = 0;
    uint64_t highestSequence = 0;
    std::string error;
};

// A row as an upload would have made it; one edited by hand into something else is left out.
bool AddRow(RankIndex::LoadBlock& block, sqlite3_stmt* select) {
    auto text = [&](int column) {
        const char* data = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
        return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(select, column)))
                    : std::string_view();
    };
    std::string_view id = text(0);
    sqlite3_int64 score = sqlite3_column_int64(select, 2);
    sqlite3_int64 avatar = sqlite3_column_int64(select, 3);
    sqlite3_int64 sequence = sqlite3_column_int64(select, 4);
    if (!UploadDecoder::IsValidId(id) || score < 0 || score > UploadDecoder::MaxScore || avatar < 0 ||
        avatar > UploadDecoder::MaxProfileImageNumber || sequence < 0) {
        return false;
    }
    return block.Add(id, text(1), static_cast<int32_t>(score), static_cast<uint8_t>(avatar),
                     static_cast<uint64_t>(sequence));
}

void ReadStretch(const std::filesystem::path& path, const std::string* from, const std::string* to,
                 RowBlocks& blocks) {
    std::string failure;
    size_t skipped = 0;
    uint64_t highestSequence = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    std::string sql = "SELECT id, username, score, avatar, seq FROM players";
    sql += from && to ? " WHERE id >= ?1 AND id < ?2" : from ? " WHERE id >= ?1" : to ? " WHERE id < ?2" : "";
    bool opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (opened) {
        // Several connections opening at once may meet a lock for a moment, as after a crash,
        // when the first one to read rebuilds the WAL index.
        sqlite3_busy_timeout(db, 5000);
    }
    if (!opened || sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
        failure = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        if (from) {
            sqlite3_bind_text(select, 1, from->data(), static_cast<int>(from->size()), SQLITE_STATIC);
        }
        if (to) {
            sqlite3_bind_text(select, 2, to->data(), static_cast<int>(to->size()), SQLITE_STATIC);
        }
        RankIndex::LoadBlock* block = nullptr;
        int status;
        for (;;) {
            if (block == nullptr) {
                std::unique_lock lock(blocks.mutex);
                blocks.freed.wait(lock, [&] { return !blocks.free.empty(); });
                block = blocks.free.back();
                blocks.free.pop_back();
            }
            status = sqlite3_step(select);
            if (status == SQLITE_ROW) {
                if (AddRow(*block, select)) {
                    highestSequence =
                        std::max(highestSequence, static_cast<uint64_t>(sqlite3_column_int64(select, 4)));
                } else {
                    ++skipped;
                }
            }
            if (status != SQLITE_ROW || block->Full()) {
                {
                    std::lock_guard lock(blocks.mutex);
                    blocks.full.push_back(block);
                }
                blocks.filled.notify_one();
                block = nullptr;
            }
            if (status != SQLITE_ROW) {
                break;
            }
        }
        if (status != SQLITE_DONE) {
            failure = sqlite3_errmsg(db);
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    {
        std::lock_guard lock(blocks.mutex);
        if (!failure.empty() && blocks.error.empty()) {
            blocks.error = failure;
        }
        blocks.skipped += skipped;
        blocks.highestSequence = std::max(blocks.highestSequence, highestSequence);
        --blocks.readersLeft;
    }
    blocks.filled.notify_one();
}

}  // namespace

bool SqliteStore::LoadRecords(std::string& error) {
    // The rows are read in the file's own order, on several connections at once, and the index
    // sorts them once at the end: asking SQLite for board order would make it sort millions of
    // rows in a temporary b-tree.
    auto started = std::chrono::steady_clock::now();
    sqlite3_stmt* select = nullptr;
    // Two subqueries: SQLite finds a lone min() or max() at one end of the key, but a query
    // asking for both scans the whole table (seconds at millions of players).
    if (!Prepare("SELECT (SELECT min(id) FROM players), (SELECT max(id) FROM players)", &select, error)) {
        return false;
    }
    std::vector<std::string> keys;
    if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_type(select, 0) == SQLITE_TEXT &&
        sqlite3_column_type(select, 1) == SQLITE_TEXT) {
        size_t readers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        keys = SplitKeys(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(select, 1)), readers);
    }
    sqlite3_finalize(select);

    RowBlocks blocks;
    std::vector<RankIndex::LoadBlock> pool;
    pool.reserve((keys.size() + 1) * 4);
    for (size_t i = 0; i < (keys.size() + 1) * 4; ++i) {
        blocks.free.push_back(&pool.emplace_back(RowBlocks::BlockRecords));
    }
    blocks.readersLeft = keys.size() + 1;
    std::vector<std::thread> readers;
    for (size_t i = 0; i <= keys.size(); ++i) {
        const std::string* from = i == 0 ? nullptr : &keys[i - 1];
        const std::string* to = i == keys.size() ? nullptr : &keys[i];
        readers.push_back(
            StartNamedThread("lb-load", [&, from, to] { ReadStretch(path_, from, to, blocks); }));
    }

    for (;;) {
        RankIndex::LoadBlock* block = nullptr;
        {
            std::unique_lock lock(blocks.mutex);
            blocks.filled.wait(lock, [&] { return !blocks.full.empty() || blocks.readersLeft == 0; });
            if (blocks.full.empty()) {
                break;
            }
            block = blocks.full.back();
            blocks.full.pop_back();
        }
        index_.Load(*block);
        block->Clear();
        {
            std::lock_guard lock(blocks.mutex);
            blocks.free.push_back(block);
        }
        blocks.freed.notify_one();
    }
    for (auto& reader : readers) {
        reader.join();
    }
    size_t skipped = blocks.skipped;
    uint64_t nextSequence = blocks.highestSequence + 1;
    auto read = std::chrono::steady_clock::now();
    index_.FinishLoad();
    if (!blocks.error.empty()) {
        error = path_.string() + ": " + blocks.error;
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
    if (!ReadCounter(PingsCounter, pings, error)) {
        return false;
    }
    pingsTotal_ = pings;
    return true;
}

bool SqliteStore::ReadCounter(const char* name, uint64_t& value, std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (!Prepare("SELECT value FROM counters WHERE name = ?1", &select, error)) {
        return false;
    }
    sqlite3_bind_text(select, 1, name, -1, SQLITE_STATIC);
    value = 0;
    if (sqlite3_step(select) == SQLITE_ROW) {
        value = static_cast<uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(select, 0)));
    }
    sqlite3_finalize(select);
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

sqlite3_stmt* SqliteStore::UpsertFor(size_t rows) {
    size_t slot = static_cast<size_t>(std::countr_zero(rows));
    if (upserts_.size() <= slot) {
        upserts_.resize(slot + 1, nullptr);
    }
    if (upserts_[slot] == nullptr) {
        std::string sql = "INSERT INTO players (id, username, score, avatar, seq) VALUES ";
        for (size_t i = 0; i < rows; ++i) {
            sql += i == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
        }
        sql += UpsertConflictSql;
        std::string error;
        if (!Prepare(sql.c_str(), &upserts_[slot], error)) {
            ServerLog::Error("store: cannot prepare a write: " + error);
            return nullptr;
        }
    }
    return upserts_[slot];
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
    if (log_->End() + frame_.size() > log_->Capacity()) {
        // Past the file's made size a write would need new space on the disk, and the fold
        // thread found none for a next file: this file takes nothing more, so that it can be
        // folded whole and made the next file in place.
        {
            std::lock_guard lock(queueMutex_);
            logFull_ = true;
            handedAtFull_ = handed_;
            pingsAtFull_ = pingsLogged_;
        }
        noRoom_.store(true, std::memory_order_relaxed);
        fullTimes_.fetch_add(1, std::memory_order_relaxed);
        ServerLog::Error("store: the upload log " + log_->Path().string() +
                         " is full and there is no room for another: uploads are refused until there is");
        foldDue_.store(true, std::memory_order_relaxed);
        {
            // Taken so that the fold thread either sees the new count or already waits for it.
            std::lock_guard lock(foldMutex_);
        }
        foldWake_.notify_one();
        places_.Failed();
        return false;
    }
    if (!log_->Append(frame_)) {
        ServerLog::Error("store: cannot write to " + log_->Path().string() + ": " + std::strerror(errno));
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
    auto dir = path_.parent_path();
    uint64_t folded = 0;
    if (!ReadCounter(FoldedCounter, folded, error)) {
        return false;
    }

    // What the table does not hold yet, in the order it was logged; a record the table (or an
    // earlier frame) holds a later upload of is left as it is.
    uint64_t highest = folded;
    uint64_t nextSequence = places_.NextSequence();
    size_t frames = 0;
    size_t uploads = 0;
    size_t skipped = 0;
    uint64_t pings = 0;
    bool replayed = false;
    for (const auto& file : UploadLog::List(dir)) {
        highest = std::max(highest, file.generation);
        if (file.generation <= folded) {
            spareLogs_.push_back(file.path);
            continue;
        }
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
        unfoldedLogs_.push_back(file.path);
    }
    places_ = PlaceBook(nextSequence);
    pingsTotal_ += pings;
    pingsAtStart_ = pingsTotal_;
    KeepOneSpare();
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
    log_ = MakeLogFile(generation_, why);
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

std::unique_ptr<UploadLog::File> SqliteStore::MakeLogFile(uint64_t generation, std::string& error) {
    // A spare that could not be made the new file is given up: it may be renamed already, and the
    // next try makes a file of its own.
    std::optional<std::filesystem::path> reuse;
    if (!spareLogs_.empty()) {
        reuse = spareLogs_.back();
        spareLogs_.pop_back();
    } else {
        // Not tried without the room for it: filling most of a full disk with zeros once a
        // second would take the space a fold needs.
        uint64_t available = logLimits_.freeBytes(path_.parent_path());
        if (available < logLimits_.fileBytes) {
            error = "a new log file needs " + std::to_string(logLimits_.fileBytes >> 10) + " KiB, and " +
                    std::to_string(available >> 10) + " KiB are free";
            return nullptr;
        }
    }
    return UploadLog::Create(path_.parent_path(), generation, logLimits_.fileBytes, reuse ? &*reuse : nullptr,
                             error);
}

void SqliteStore::KeepOneSpare() {
    while (spareLogs_.size() > 1) {
        std::error_code ignored;
        std::filesystem::remove(spareLogs_.front(), ignored);
        spareLogs_.erase(spareLogs_.begin());
    }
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
    auto setCounter = [&](const char* name, uint64_t value) {
        sqlite3_reset(setCounter_);
        sqlite3_bind_text(setCounter_, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(setCounter_, 2, static_cast<sqlite3_int64>(value));
        bool set = sqlite3_step(setCounter_) == SQLITE_DONE;
        sqlite3_reset(setCounter_);
        return set;
    };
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
            if (!Execute(last ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", error) ||
                !Execute("BEGIN IMMEDIATE", error)) {
                ServerLog::Error("store: cannot begin a fold: " + error);
                return false;
            }
            for (size_t done = 0; ok && done < count;) {
                size_t rows = std::bit_floor(std::min(count - done, MaxRowsPerStatement));
                sqlite3_stmt* upsert = UpsertFor(rows);
                if (upsert == nullptr) {
                    ok = false;
                    break;
                }
                int parameter = 1;
                for (size_t i = done; i < done + rows; ++i) {
                    const PlayerRecord& record = records[i];
                    sqlite3_bind_text(upsert, parameter++, record.id.data(),
                                      static_cast<int>(record.id.size()), SQLITE_STATIC);
                    sqlite3_bind_text(upsert, parameter++, record.username.data(),
                                      static_cast<int>(record.username.size()), SQLITE_STATIC);
                    sqlite3_bind_int64(upsert, parameter++, record.score);
                    sqlite3_bind_int64(upsert, parameter++, record.profileImageNumber);
                    sqlite3_bind_int64(upsert, parameter++, static_cast<sqlite3_int64>(sequences[i]));
                }
                if (sqlite3_step(upsert) != SQLITE_DONE) {
                    ServerLog::Error(std::string("store: cannot write a record: ") + sqlite3_errmsg(db_));
                    ok = false;
                }
                sqlite3_reset(upsert);
                sqlite3_clear_bindings(upsert);
                done += rows;
            }
            // The last transaction says what the table now holds.
            if (ok && last &&
                (!setCounter(PingsCounter, pings) || !setCounter(FoldedCounter, throughGeneration))) {
                ServerLog::Error(std::string("store: cannot write the fold's counters: ") +
                                 sqlite3_errmsg(db_));
                ok = false;
            }
            if (ok && !Execute("COMMIT", error)) {
                ServerLog::Error("store: fold commit failed: " + error);
                ok = false;
            }
            if (!ok) {
                std::string ignored;
                Execute("ROLLBACK", ignored);
            }
            first += count;
        } while (ok && first < keys.size());
    }
    if (!ok) {
        return false;
    }
    std::fill(changed.begin(), changed.end(), 0);
    sqlite3_db_release_memory(db_);
    // The WAL starts from the top again for the next fold.
    int status = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (status != SQLITE_OK && status != SQLITE_BUSY) {
        ServerLog::Warn(std::string("store: checkpoint failed: ") + sqlite3_errmsg(db_));
    }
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
    spareLogs_.insert(spareLogs_.end(), unfoldedLogs_.begin(), unfoldedLogs_.end());
    unfoldedLogs_.clear();
    KeepOneSpare();
    ServerLog::Debug(
        "store: folded " + std::to_string(players) + " changed players into the table in " +
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()) +
        " s");
    return true;
}

bool SqliteStore::FoldAtStart() {
    // The newest replayed file, once folded, becomes the writer's under the next generation; the
    // older ones become spares.
    auto newest = UploadLog::PathOf(path_.parent_path(), generation_);
    std::erase(unfoldedLogs_, newest);
    if (!FoldThrough(0, 0, generation_)) {
        unfoldedLogs_.push_back(newest);
        SetFoldTrouble("the upload log replayed at start cannot be folded into the table (see the log)");
        std::lock_guard lock(queueMutex_);
        awaitingFirstLog_ = false;  // uploads are refused now rather than wait without end
        return false;
    }
    std::string error;
    std::shared_ptr<UploadLog::File> file =
        UploadLog::Create(path_.parent_path(), generation_ + 1, logLimits_.fileBytes, &newest, error);
    if (!file) {
        ServerLog::Error("store: cannot start the upload log: " + error);
        SetFoldTrouble("cannot start the upload log: " + error);
        unfoldedLogs_.push_back(newest);  // folded, but tried again as the writer's file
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
        std::lock_guard lock(queueMutex_);
        full = logFull_;
        handed = handedAtFull_;
        pings = pingsAtFull_;
    }
    std::shared_ptr<UploadLog::File> next = MakeLogFile(generation_ + 1, error);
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
        auto current = UploadLog::PathOf(path_.parent_path(), generation_);
        std::erase(spareLogs_, current);
        std::shared_ptr<UploadLog::File> file =
            UploadLog::Create(path_.parent_path(), generation_ + 1, logLimits_.fileBytes, &current, error);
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
    unfoldedLogs_.push_back(UploadLog::PathOf(path_.parent_path(), generation_));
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
            if (!unfoldedLogs_.empty()) {
                ok = FoldAtStart();
            } else {
                std::string why;
                std::shared_ptr<UploadLog::File> file = MakeLogFile(generation_, why);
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
