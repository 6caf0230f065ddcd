#include "OwnerTable.h"

#include <sqlite3.h>

namespace dh {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS owners (id TEXT PRIMARY KEY NOT NULL, verifier TEXT NOT NULL) "
    "WITHOUT ROWID;";

// Resets a statement however the step that used it ended.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

}  // namespace

bool OwnerTable::Connection::Open(const std::filesystem::path& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    // synchronous=FULL: a binding answered 200 must survive a power cut, or the id would fall
    // open again and the next upload, anyone's, could bind it.
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) !=
            SQLITE_OK ||
        sqlite3_exec(db, Schema, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT verifier FROM owners WHERE id = ?1", -1, &select, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO owners (id, verifier) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING",
                           -1, &insert, nullptr) != SQLITE_OK) {
        error = path.string() + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

void OwnerTable::Connection::Close() {
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

std::optional<std::string> OwnerTable::Connection::Read(std::string_view id) {
    ResetOnExit reset{select};
    sqlite3_bind_text(select, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    int step = sqlite3_step(select);
    if (step == SQLITE_DONE) {
        return std::string();
    }
    if (step != SQLITE_ROW) {
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(select, 0);
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select, 0));
}

bool OwnerTable::Connection::Run(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<OwnerTable> OwnerTable::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<OwnerTable> table(new OwnerTable());
    if (!table->writer_.Open(path, error) || !table->reader_.Open(path, error)) {
        return nullptr;
    }
    return table;
}

OwnerTable::~OwnerTable() {
    reader_.Close();
    writer_.Close();
}

std::optional<std::string> OwnerTable::Verifier(std::string_view id) {
    std::lock_guard lock(readMutex_);
    return reader_.Read(id);
}

std::optional<std::string> OwnerTable::Bind(std::string_view id, std::string_view verifier) {
    Binding mine{id, verifier, std::nullopt, false};
    std::unique_lock lock(bindMutex_);
    queue_.push_back(&mine);
    bindWake_.wait(lock, [&] { return mine.done || !writing_; });
    if (mine.done) {
        return mine.result;
    }
    // This thread writes every binding queued meanwhile, its own among them.
    writing_ = true;
    std::vector<Binding*> batch;
    batch.swap(queue_);
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    for (Binding* binding : batch) {
        binding->done = true;
    }
    writing_ = false;
    bindWake_.notify_all();
    return mine.result;
}

void OwnerTable::WriteBatch(const std::vector<Binding*>& batch) {
    bool written = writer_.Run("BEGIN IMMEDIATE");
    for (Binding* binding : batch) {
        if (!written) {
            break;
        }
        ResetOnExit reset{writer_.insert};
        sqlite3_bind_text(writer_.insert, 1, binding->id.data(), static_cast<int>(binding->id.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(writer_.insert, 2, binding->verifier.data(),
                          static_cast<int>(binding->verifier.size()), SQLITE_STATIC);
        written = sqlite3_step(writer_.insert) == SQLITE_DONE;
    }
    // Read back inside the transaction: of two bindings of one id in the batch the first wins.
    for (Binding* binding : batch) {
        binding->result = written ? writer_.Read(binding->id) : std::nullopt;
        written = written && binding->result.has_value();
    }
    if (!written || !writer_.Run("COMMIT")) {
        writer_.Run("ROLLBACK");
        for (Binding* binding : batch) {
            binding->result.reset();
        }
    }
}

}  // namespace dh
