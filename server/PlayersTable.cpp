#include "PlayersTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>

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

constexpr const char* SetCounterSql =
    "INSERT INTO counters (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = "
    "excluded.value";

}  // namespace

std::unique_ptr<PlayersTable> PlayersTable::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<PlayersTable> table(new PlayersTable());
    table->path_ = path;
    if (sqlite3_open_v2(path.c_str(), &table->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path.string() + ": " +
                (table->db_ ? sqlite3_errmsg(table->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(table->db_, 5000);
    // Only folds write the table, in large transactions (see SqliteStore::WriteChanged). SQLite
    // copies the WAL back into the file as it goes, every 4 MiB: the syncs of those copies are
    // short, and the log's syncs that uploads wait for never queue behind a long one (at ten
    // million players, copies of 64 MiB made the slowest updates during a fold 30 ms; of 4 MiB,
    // 9 ms). temp_store=MEMORY: a multi-row upsert inside a transaction keeps the old pages it
    // changes for a rollback of that statement alone, and past 64 KiB SQLite would spill them into
    // a temporary file on disk. The page cache holds every page a fold's transaction changes
    // (else it writes pages out in the middle of the transaction, some of them many times).
    if (!table->Execute("PRAGMA journal_mode=WAL", error) ||
        !table->Execute("PRAGMA synchronous=NORMAL", error) ||
        !table->Execute("PRAGMA wal_autocheckpoint=1024", error) ||
        !table->Execute("PRAGMA temp_store=MEMORY", error) ||
        !table->Execute("PRAGMA journal_size_limit=67108864", error) ||
        !table->Execute("PRAGMA cache_size=-24576", error) || !table->Execute(Schema, error) ||
        !table->Prepare(SetCounterSql, &table->setCounter_, error) || !table->UpsertFor(1)) {
        if (error.empty()) {
            error = path.string() + ": " + sqlite3_errmsg(table->db_);
        }
        return nullptr;
    }
    // The table records its format too, for a copy of it taken out of its folder.
    uint64_t format = 0;
    if (!table->ReadCounter(FormatCounter, format, error)) {
        return nullptr;
    }
    if (format > static_cast<uint64_t>(DataFolder::Format)) {
        error = path.string() + " is in format " + std::to_string(format) +
                ", written by a newer release; this release reads format " +
                std::to_string(DataFolder::Format);
        return nullptr;
    }
    if (format < static_cast<uint64_t>(DataFolder::Format) &&
        !table->SetCounter(FormatCounter, DataFolder::Format, error)) {
        error = path.string() + ": cannot record the format: " + error;
        return nullptr;
    }
    return table;
}

PlayersTable::~PlayersTable() {
    for (sqlite3_stmt* upsert : upserts_) {
        sqlite3_finalize(upsert);
    }
    sqlite3_finalize(setCounter_);
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
}

bool PlayersTable::Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = path_.string() + ": " + (message ? message : "unknown error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool PlayersTable::Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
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

bool PlayersTable::Load(RankIndex& index, size_t& skipped, uint64_t& highestSequence, std::string& error) {
    // The rows are read in the file's own order, on several connections at once, and the index
    // sorts them once at the end: asking SQLite for board order would make it sort millions of
    // rows in a temporary b-tree.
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
        index.Load(*block);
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
    assert(blocks.full.empty() && blocks.free.size() == pool.size() && "every block came back");
    skipped = blocks.skipped;
    highestSequence = blocks.highestSequence;
    if (!blocks.error.empty()) {
        error = path_.string() + ": " + blocks.error;
        return false;
    }
    return true;
}

bool PlayersTable::ReadCounter(const char* name, uint64_t& value, std::string& error) {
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

sqlite3_stmt* PlayersTable::UpsertFor(size_t rows) {
    assert(std::has_single_bit(rows) && rows <= MaxRowsPerStatement && "upserts come in powers of two");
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

bool PlayersTable::Begin(bool durable, std::string& error) {
    return Execute(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", error) &&
           Execute("BEGIN IMMEDIATE", error);
}

bool PlayersTable::Write(const std::vector<PlayerRecord>& records, const std::vector<uint64_t>& sequences,
                         std::string& error) {
    assert(records.size() == sequences.size() && "each record comes with its place");
    for (size_t done = 0; done < records.size();) {
        size_t rows = std::bit_floor(std::min(records.size() - done, MaxRowsPerStatement));
        sqlite3_stmt* upsert = UpsertFor(rows);
        if (upsert == nullptr) {
            error = "cannot prepare a write";
            return false;
        }
        int parameter = 1;
        for (size_t i = done; i < done + rows; ++i) {
            const PlayerRecord& record = records[i];
            sqlite3_bind_text(upsert, parameter++, record.id.data(), static_cast<int>(record.id.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(upsert, parameter++, record.username.data(),
                              static_cast<int>(record.username.size()), SQLITE_STATIC);
            sqlite3_bind_int64(upsert, parameter++, record.score);
            sqlite3_bind_int64(upsert, parameter++, record.profileImageNumber);
            sqlite3_bind_int64(upsert, parameter++, static_cast<sqlite3_int64>(sequences[i]));
        }
        bool written = sqlite3_step(upsert) == SQLITE_DONE;
        if (!written) {
            error = std::string("cannot write a record: ") + sqlite3_errmsg(db_);
        }
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (!written) {
            return false;
        }
        done += rows;
    }
    return true;
}

bool PlayersTable::SetCounter(const char* name, uint64_t value, std::string& error) {
    sqlite3_reset(setCounter_);
    sqlite3_bind_text(setCounter_, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(setCounter_, 2, static_cast<sqlite3_int64>(value));
    bool set = sqlite3_step(setCounter_) == SQLITE_DONE;
    if (!set) {
        error = std::string("cannot write the counter ") + name + ": " + sqlite3_errmsg(db_);
    }
    sqlite3_reset(setCounter_);
    return set;
}

bool PlayersTable::Commit(std::string& error) {
    return Execute("COMMIT", error);
}

void PlayersTable::Rollback() {
    std::string ignored;
    Execute("ROLLBACK", ignored);
}

void PlayersTable::AfterFold() {
    sqlite3_db_release_memory(db_);
    int status = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (status != SQLITE_OK && status != SQLITE_BUSY) {
        ServerLog::Warn(std::string("store: checkpoint failed: ") + sqlite3_errmsg(db_));
    }
}

}  // namespace dh
