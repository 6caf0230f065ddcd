#include "platform/backend/sqlite/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/system/UtcClock.h"

namespace dh {

namespace {

constexpr int kTypeInt = 1;
constexpr int kTypeString = 2;

std::string ErrorText(sqlite3* db, int code) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return text + " (code " + std::to_string(code) + ")";
}

// Only a file that SQLite itself calls damaged holds nothing we can read back, so only such a
// file may be moved aside. A file we may not open, read or write (its mode, its owner, a
// read-only folder) is a healthy save: replacing it would cost the player everything.
bool IsDamaged(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // our table exists with another shape
            return true;
        default:
            return false;
    }
}

// Every row of the prefs table into `into`; SQLITE_DONE when all were read.
int LoadRows(sqlite3* db, PreferenceStore& into, const std::string& fileName) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        int type = sqlite3_column_int(select, 1);
        int valueType = sqlite3_column_type(select, 2);
        if (type == kTypeInt && valueType == SQLITE_INTEGER) {
            sqlite3_int64 value = sqlite3_column_int64(select, 2);
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                into.WriteInt(key, static_cast<int>(value));
                continue;
            }
        } else if (type == kTypeString && valueType == SQLITE_TEXT) {
            into.WriteString(key,
                             std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                              static_cast<size_t>(sqlite3_column_bytes(select, 2))));
            continue;
        }
        Log::Write("prefs: ignoring the damaged entry \"" + key + "\" in " + fileName);
    }
    sqlite3_finalize(select);
    return rc;
}

// "ok", or what PRAGMA quick_check found; empty when the check itself failed (code in `rc`).
std::string QuickCheck(sqlite3* db, int& rc) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK)
        return std::string();
    rc = sqlite3_step(check);
    std::string verdict =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : std::string();
    sqlite3_finalize(check);
    return verdict;
}

// A path as an SQLite URI file name: the characters a URI gives a meaning to are escaped.
std::string FileUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri;
}

enum class ReadOnlyOutcome { Read, Damaged, Unreadable };

// Reads a save the game may not write, leaving the file exactly as it is. A save in WAL mode
// needs its shared-memory file, which a read-only folder cannot hold; it is then read as an
// unchanging file (what only its log holds, after a crash, stays unread but is not lost).
ReadOnlyOutcome ReadWithoutWriting(const std::filesystem::path& file, PreferenceStore& into,
                                   std::string& why) {
    for (bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        std::string name = immutable ? FileUri(file) + "?immutable=1" : file.string();
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 2000);
        }
        std::string verdict = rc == SQLITE_OK ? QuickCheck(db, rc) : std::string();
        if (rc == SQLITE_ROW && verdict != "ok") {
            why = "integrity check: " + verdict;
            sqlite3_close(db);
            return ReadOnlyOutcome::Damaged;
        }
        if (rc == SQLITE_ROW) {
            // A file without our table (one left empty) holds no values yet.
            sqlite3_stmt* table = nullptr;
            bool hasTable = false;
            rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                                    -1, &table, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(table);
                hasTable = rc == SQLITE_ROW;
                rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_DONE : rc;
            }
            sqlite3_finalize(table);
            if (rc == SQLITE_DONE && hasTable)
                rc = LoadRows(db, into, file.string());
            if (rc == SQLITE_DONE) {
                sqlite3_close(db);
                return ReadOnlyOutcome::Read;
            }
            into.ClearAll();
        }
        why = ErrorText(db, rc);
        sqlite3_close(db);
        if (IsDamaged(rc))
            return ReadOnlyOutcome::Damaged;
    }
    return ReadOnlyOutcome::Unreadable;
}

// An empty view may carry a null pointer, which SQLite would store as NULL instead of "".
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    // Crash testing: DUELHALL_PREFS_KILL_AT_WRITE=N kills the game right after its N-th write
    // statement (a commit counts as one), and DUELHALL_PREFS_TRACE=FILE appends, after every
    // commit, the number of the write that committed and every stored key. A test kills the game
    // at each write in turn and compares the file it finds with the commits the trace lists.
    if (const char* at = std::getenv("DUELHALL_PREFS_KILL_AT_WRITE"))
        killAtWrite_ = std::strtol(at, nullptr, 10);
    if (const char* trace = std::getenv("DUELHALL_PREFS_TRACE"))
        tracePath_ = trace;
}

void SqlitePreferenceStore::AfterWrite() {
    ++writes_;
    if (!tracePath_.empty() && !groupOpen_) {
        nlohmann::ordered_json keys = nlohmann::ordered_json::object();
        for (const Entry& e : cache_.All()) {
            if (IsSecretKey(e.key))
                keys[e.key] = std::string(kHiddenValue);
            else if (e.type == KeyType::Int)
                keys[e.key] = e.intValue;
            else
                keys[e.key] = e.stringValue;
        }
        std::ofstream(tracePath_, std::ios::app)
            << nlohmann::ordered_json{{"write", writes_}, {"keys", keys}}.dump(
                   -1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    }
    if (killAtWrite_ > 0 && writes_ == killAtWrite_)
        std::raise(SIGKILL);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(upsertInt_);
    sqlite3_finalize(upsertString_);
    sqlite3_finalize(deleteAll_);
    // The last connection to close checkpoints the log into the main file and removes it.
    sqlite3_close(db_);
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& dir) {
    using Keeping = PreferenceStore::Keeping;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        Log::Write("prefs: cannot use the folder " + dir.string() + " (" +
                   (ec ? ec.message() : std::string("not a folder")) +
                   "); nothing is saved, settings are kept in memory for this run only");
        return std::make_unique<MemoryPreferenceStore>(Keeping::MemoryOnly);
    }
    std::filesystem::path file = dir / kFileName;

    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file));
    std::string why;
    Failure failure = store->OpenFile(why);
    if (failure == Failure::None)
        return store;
    store.reset();

    const bool exists = std::filesystem::exists(file, ec);
    if (failure == Failure::Unusable && exists) {
        std::filesystem::path aside = MoveAside(file);
        if (!aside.empty()) {
            Log::Write("prefs: the store " + file.string() + " is damaged (" + why + "); moved it to " +
                       aside.string() + " and started a fresh store");
            store.reset(new SqlitePreferenceStore(file));
            failure = store->OpenFile(why);
            if (failure == Failure::None)
                return store;
            store.reset();
        }
    } else if (exists) {
        // A healthy save we may not write: the player keeps seeing their progress.
        auto readOnly = std::make_unique<MemoryPreferenceStore>(Keeping::ReadOnly);
        std::string readWhy;
        switch (ReadWithoutWriting(file, *readOnly, readWhy)) {
            case ReadOnlyOutcome::Read:
                Log::Write("prefs: the save " + file.string() + " cannot be written (" + why +
                           "); it is shown as saved, but nothing is saved this run");
                return readOnly;
            case ReadOnlyOutcome::Damaged:
                Log::Write("prefs: the save " + file.string() + " cannot be written (" + why +
                           ") and is damaged (" + readWhy +
                           "); it is left untouched, settings are kept in memory for this run only");
                return std::make_unique<MemoryPreferenceStore>(Keeping::MemoryOnly);
            case ReadOnlyOutcome::Unreadable:
                Log::Write("prefs: the save " + file.string() + " cannot be read (" + readWhy +
                           "); it is left untouched, settings are kept in memory for this run only");
                return std::make_unique<MemoryPreferenceStore>(Keeping::MemoryOnly);
        }
    }
    Log::Write("prefs: cannot open the store " + file.string() + " (" + why +
               "); nothing is saved, settings are kept in memory for this run only");
    return std::make_unique<MemoryPreferenceStore>(Keeping::MemoryOnly);
}

SqlitePreferenceStore::Failure SqlitePreferenceStore::OpenFile(std::string& why) {
    auto fail = [&](int code) {
        why = ErrorText(db_, code);
        return IsDamaged(code) ? Failure::Unusable : Failure::Transient;
    };
    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // A file we may read but not write would swallow every setting of the run.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return fail(SQLITE_READONLY);

    // Durability: in WAL mode each commit appends its pages to prefs.sqlite-wal with write()
    // before sqlite3_step returns, and the file's checksummed commit frames make a torn last
    // transaction invisible on the next open. synchronous=NORMAL only defers fsync to
    // checkpoints; data handed to write() lives in the kernel's page cache and reaches the disk
    // even when the process is killed, so a kill -9 can never lose a write that returned. Only a
    // power cut or an OS crash could drop the newest commits, and even then not corrupt the file.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type INTEGER NOT NULL,"
        " value NOT NULL) WITHOUT ROWID;";
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);

    const char* mode = nullptr;
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &check, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    bool wal = mode && std::string_view(mode) == "wal";
    sqlite3_finalize(check);
    if (!wal)
        Log::Write("prefs: the store " + file_.string() + " could not switch to WAL mode");

    // quick_check reads every page once; the store holds a few dozen keys.
    std::string verdict = QuickCheck(db_, rc);
    if (rc != SQLITE_ROW)
        return fail(rc);
    if (verdict != "ok") {
        why = "integrity check: " + verdict;
        return Failure::Unusable;
    }

    const char* upsert =
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    if ((rc = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsertInt_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsertString_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_,
                                 nullptr)) != SQLITE_OK)
        return fail(rc);
    sqlite3_bind_int(upsertInt_, 2, kTypeInt);
    sqlite3_bind_int(upsertString_, 2, kTypeString);
    return LoadAll(why);
}

SqlitePreferenceStore::Failure SqlitePreferenceStore::LoadAll(std::string& why) {
    int rc = LoadRows(db_, cache_, file_.string());
    if (rc != SQLITE_DONE) {
        why = ErrorText(db_, rc);
        return IsDamaged(rc) ? Failure::Unusable : Failure::Transient;
    }
    return Failure::None;
}

std::filesystem::path SqlitePreferenceStore::MoveAside(const std::filesystem::path& file) {
    std::string base = file.string() + ".corrupt-" + UtcClock::CompactStamp(UtcClock::Now());
    std::filesystem::path aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Write("prefs: cannot move the unreadable store " + file.string() + " aside: " + ec.message());
        return {};
    }
    // The write-ahead log belongs to the old file; keep it beside it so both can be examined.
    std::filesystem::path wal = file.string() + "-wal";
    if (std::filesystem::exists(wal, ec))
        std::filesystem::rename(wal, aside.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    return aside;
}

void SqlitePreferenceStore::RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        Log::Write("prefs: could not save " + std::string(what) + std::string(key) + " to " + file_.string() +
                   ": " + ErrorText(db_, rc) + "; the change lasts only until the game ends");
    sqlite3_reset(statement);
    AfterWrite();
}

bool SqlitePreferenceStore::RunPlain(const char* sql, std::string_view what) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Write("prefs: could not " + std::string(what) + " in " + file_.string() + ": " +
                   ErrorText(db_, rc));
        return false;
    }
    return true;
}

void SqlitePreferenceStore::OpenGroup() {
    // IMMEDIATE takes the write lock now, so a group never fails halfway for want of it.
    groupOpen_ = RunPlain("BEGIN IMMEDIATE", "start a group of changes; each is saved on its own");
}

void SqlitePreferenceStore::CommitGroup() {
    if (!groupOpen_)
        return;
    groupOpen_ = false;
    if (!RunPlain("COMMIT", "save a group of changes; they last only until the game ends")) {
        // A commit that failed may leave the transaction open; close it so later writes save.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    AfterWrite();
}

int SqlitePreferenceStore::ReadInt(std::string_view key) {
    return cache_.ReadInt(key);
}

std::string SqlitePreferenceStore::ReadString(std::string_view key) {
    return cache_.ReadString(key);
}

PreferenceStore::KeyType SqlitePreferenceStore::TypeOf(std::string_view key) {
    return cache_.TypeOf(key);
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::All() {
    return cache_.All();
}

void SqlitePreferenceStore::WriteInt(std::string_view key, int value) {
    cache_.WriteInt(key, value);
    BindText(upsertInt_, 1, key);
    sqlite3_bind_int(upsertInt_, 3, value);
    RunWrite(upsertInt_, "the int ", key);
}

void SqlitePreferenceStore::WriteString(std::string_view key, std::string_view value) {
    cache_.WriteString(key, value);
    BindText(upsertString_, 1, key);
    BindText(upsertString_, 3, value);
    RunWrite(upsertString_, "the string ", key);
}

void SqlitePreferenceStore::ClearAll() {
    cache_.ClearAll();
    RunWrite(deleteAll_, "the wipe of every key", "");
}

}  // namespace dh
