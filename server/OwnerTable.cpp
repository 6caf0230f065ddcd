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

std::unique_ptr<OwnerTable> OwnerTable::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<OwnerTable> table(new OwnerTable());
    if (sqlite3_open_v2(path.c_str(), &table->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path.string() + ": " +
                (table->db_ ? sqlite3_errmsg(table->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(table->db_, 5000);
    // synchronous=FULL: a binding answered 200 must survive a power cut, or the id would fall
    // open again and the next upload, anyone's, could bind it. Bindings are rare (one a player).
    char* message = nullptr;
    if (sqlite3_exec(table->db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     &message) != SQLITE_OK ||
        sqlite3_exec(table->db_, Schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = path.string() + ": " + (message ? message : sqlite3_errmsg(table->db_));
        sqlite3_free(message);
        return nullptr;
    }
    if (!table->Prepare("SELECT verifier FROM owners WHERE id = ?1", &table->select_, error) ||
        !table->Prepare("INSERT INTO owners (id, verifier) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING",
                        &table->insert_, error)) {
        error = path.string() + ": " + error;
        return nullptr;
    }
    return table;
}

OwnerTable::~OwnerTable() {
    sqlite3_finalize(select_);
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

bool OwnerTable::Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::optional<std::string> OwnerTable::ReadLocked(std::string_view id) {
    ResetOnExit reset{select_};
    sqlite3_bind_text(select_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    int step = sqlite3_step(select_);
    if (step == SQLITE_DONE) {
        return std::string();
    }
    if (step != SQLITE_ROW) {
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(select_, 0);
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select_, 0));
}

std::optional<std::string> OwnerTable::Verifier(std::string_view id) {
    std::lock_guard lock(mutex_);
    return ReadLocked(id);
}

std::optional<std::string> OwnerTable::Bind(std::string_view id, std::string_view verifier) {
    std::lock_guard lock(mutex_);
    {
        ResetOnExit reset{insert_};
        sqlite3_bind_text(insert_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 2, verifier.data(), static_cast<int>(verifier.size()), SQLITE_STATIC);
        if (sqlite3_step(insert_) != SQLITE_DONE) {
            return std::nullopt;
        }
    }
    return ReadLocked(id);
}

}  // namespace dh
