#include "SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <unordered_map>

#include "Log.h"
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

constexpr const char* UpsertSql =
    "INSERT INTO players (id, username, score, avatar, seq) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (id) DO UPDATE SET username = excluded.username, score = excluded.score, "
    "avatar = excluded.avatar, seq = excluded.seq";

constexpr const char* AddPingsSql =
    "INSERT INTO counters (name, value) VALUES ('pings', ?1) "
    "ON CONFLICT (name) DO UPDATE SET value = value + excluded.value";

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& dataDir, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    if (!store->Initialise(dataDir, error)) {
        return nullptr;
    }
    store->writer_ = std::thread([raw = store.get()] { raw->WriterLoop(); });
    store->checkpointer_ = std::thread([raw = store.get()] { raw->CheckpointLoop(); });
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
        error = "cannot open " + lockPath.string();
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error = "another server already uses the data folder " + dataDir.string();
        return false;
    }
    path_ = dataDir / "leaderboard.db";
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!Execute("PRAGMA journal_mode=WAL", error) || !Execute("PRAGMA synchronous=FULL", error) ||
        !Execute("PRAGMA wal_autocheckpoint=0", error) || !Execute(Schema, error) ||
        !Prepare(UpsertSql, &upsert_, error) || !Prepare(AddPingsSql, &addPings_, error)) {
        return false;
    }
    if (sqlite3_open_v2(path_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path_.string() + " for checkpoints";
        return false;
    }
    sqlite3_busy_timeout(checkpointDb_, 5000);
    sqlite3_exec(checkpointDb_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return LoadRecords(error);
}

SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    stopRequested_.notify_all();
    if (writer_.joinable()) {
        writer_.join();
    }
    if (checkpointer_.joinable()) {
        checkpointer_.join();
    }
    if (checkpointDb_ != nullptr) {
        sqlite3_close(checkpointDb_);
    }
    sqlite3_finalize(upsert_);
    sqlite3_finalize(addPings_);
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

bool SqliteStore::LoadRecords(std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (!Prepare("SELECT id, username, score, avatar, seq FROM players ORDER BY score DESC, seq ASC", &select,
                 error)) {
        return false;
    }
    size_t skipped = 0;
    int status;
    while ((status = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = [&](int column) {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
            return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(select, column)));
        };
        PlayerRecord record;
        record.id = text(0);
        record.username = text(1);
        sqlite3_int64 score = sqlite3_column_int64(select, 2);
        sqlite3_int64 avatar = sqlite3_column_int64(select, 3);
        sqlite3_int64 sequence = sqlite3_column_int64(select, 4);
        // A row edited by hand into something no upload could make is left out, not trusted.
        if (!UploadDecoder::IsValidId(record.id) || score < 0 || score > UploadDecoder::MaxScore ||
            avatar < 0 || avatar > UploadDecoder::MaxProfileImageNumber || sequence < 0) {
            ++skipped;
            continue;
        }
        record.score = static_cast<int32_t>(score);
        record.profileImageNumber = static_cast<int>(avatar);
        index_.AppendInOrder(record, static_cast<uint64_t>(sequence));
        nextSequence_ = std::max(nextSequence_, static_cast<uint64_t>(sequence) + 1);
    }
    sqlite3_finalize(select);
    index_.FinishLoad();
    if (status != SQLITE_DONE) {
        error = path_.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    if (skipped > 0) {
        Log::Warn("ignored " + std::to_string(skipped) + " malformed rows in " + path_.string());
    }
    loadedAtStart_ = index_.Count();

    sqlite3_stmt* pings = nullptr;
    if (!Prepare("SELECT value FROM counters WHERE name = 'pings'", &pings, error)) {
        return false;
    }
    if (sqlite3_step(pings) == SQLITE_ROW) {
        pingsTotal_ = static_cast<uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(pings, 0)));
    }
    sqlite3_finalize(pings);
    return true;
}

std::string SqliteStore::Describe() const {
    return "sqlite " + path_.string();
}

bool SqliteStore::Submit(const PlayerRecord& record) {
    Pending pending{record, {}};
    auto done = pending.done.get_future();
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) {
            return false;
        }
        queue_.push_back(&pending);
    }
    queueReady_.notify_one();
    return done.get();
}

std::optional<std::vector<TopEntry>> SqliteStore::Top(size_t count) {
    std::shared_lock lock(indexMutex_);
    return index_.Top(count);
}

std::optional<RankAnswer> SqliteStore::Rank(std::string_view id) {
    std::shared_lock lock(indexMutex_);
    return RankAnswer{index_.Position(id), index_.Count()};
}

void SqliteStore::CountPing() {
    pingsTotal_.fetch_add(1);
    pingsUnwritten_.fetch_add(1);
}

std::optional<uint64_t> SqliteStore::PingCount() {
    return pingsTotal_.load();
}

void SqliteStore::WriterLoop() {
    std::vector<Pending*> round;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(queueMutex_);
            // Pings are not waited for; a quiet second is the moment to write their count.
            queueReady_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || !queue_.empty(); });
            round.swap(queue_);
            last = stopping_;
        }
        uint64_t pings = pingsUnwritten_.exchange(0);
        if (!round.empty() || pings > 0) {
            bool ok = CommitRound(round, pings);
            if (!ok) {
                pingsUnwritten_.fetch_add(pings);
            }
            for (Pending* pending : round) {
                pending->done.set_value(ok);
            }
            round.clear();
        }
        if (last) {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                break;
            }
        }
    }
}

void SqliteStore::CheckpointLoop() {
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            if (stopRequested_.wait_for(lock, std::chrono::milliseconds(500), [&] { return stopping_; })) {
                return;
            }
        }
        int walFrames = 0;
        int copied = 0;
        // PASSIVE never blocks the writer; under a steady stream it may never empty the WAL, so
        // past about 80 MiB a RESTART waits for one gap between rounds.
        int status =
            sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
        if (status == SQLITE_OK && walFrames > 20000) {
            status = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_RESTART, &walFrames,
                                               &copied);
        }
        if (status != SQLITE_OK && status != SQLITE_BUSY) {
            Log::Warn(std::string("store: checkpoint failed: ") + sqlite3_errmsg(checkpointDb_));
        }
    }
}

bool SqliteStore::CommitRound(std::vector<Pending*>& round, uint64_t pings) {
    std::string error;
    if (!Execute("BEGIN IMMEDIATE", error)) {
        Log::Error("store: cannot begin a transaction: " + error);
        return false;
    }
    // Later uploads of the same round must see the places given to earlier ones.
    std::unordered_map<std::string_view, RankIndex::Stored> inRound;
    std::vector<uint64_t> sequences;
    sequences.reserve(round.size());
    uint64_t firstSequence = nextSequence_;
    bool ok = true;
    for (Pending* pending : round) {
        const PlayerRecord& record = pending->record;
        std::optional<RankIndex::Stored> previous;
        if (auto it = inRound.find(record.id); it != inRound.end()) {
            previous = it->second;
        } else {
            previous = index_.Find(record.id);
        }
        uint64_t sequence =
            previous && previous->score == record.score ? previous->sequence : nextSequence_++;
        inRound[record.id] = RankIndex::Stored{record.score, sequence};
        sequences.push_back(sequence);

        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, record.id.data(), static_cast<int>(record.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, record.username.data(), static_cast<int>(record.username.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, record.score);
        sqlite3_bind_int64(upsert_, 4, record.profileImageNumber);
        sqlite3_bind_int64(upsert_, 5, static_cast<sqlite3_int64>(sequence));
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            Log::Error(std::string("store: cannot write a record: ") + sqlite3_errmsg(db_));
            ok = false;
            break;
        }
    }
    sqlite3_reset(upsert_);
    if (ok && pings > 0) {
        sqlite3_reset(addPings_);
        sqlite3_bind_int64(addPings_, 1, static_cast<sqlite3_int64>(pings));
        if (sqlite3_step(addPings_) != SQLITE_DONE) {
            Log::Error(std::string("store: cannot write the ping count: ") + sqlite3_errmsg(db_));
            ok = false;
        }
        sqlite3_reset(addPings_);
    }
    if (ok && !Execute("COMMIT", error)) {
        Log::Error("store: commit failed: " + error);
        ok = false;
    }
    if (!ok) {
        std::string ignored;
        Execute("ROLLBACK", ignored);
        nextSequence_ = firstSequence;
        return false;
    }
    std::unique_lock lock(indexMutex_);
    for (size_t i = 0; i < round.size(); ++i) {
        index_.Upsert(round[i]->record, sequences[i]);
    }
    return true;
}

}  // namespace dh
