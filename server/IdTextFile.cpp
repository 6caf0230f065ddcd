/*
 * Reads and writes texts by id through two SQLite statements prepared once in Open and reused by
 * each call. Open comes first and Close last; as the connection is opened without SQLite's own
 * mutex, two threads must not use it at once.
 */
#include "IdTextFile.h"

#include <sqlite3.h>

namespace dh {

namespace {

// Resets a statement however the step that used it ended.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// SQLITE_STATIC makes SQLite keep the pointer, not a copy, so the text must outlive the step;
// ResetOnExit then drops the pointer.
void Bind(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

bool IdTextConnection::Open(const std::filesystem::path& path, const char* schema, const char* selectSql,
                            const char* writeSql, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open still leaves a handle holding the reason, unless there was no memory for
        // one.
        error = "cannot open " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    // The schema runs before the prepares, which fail if a table they name is missing.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) !=
            SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_prepare_v2(db, selectSql, -1, &select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, writeSql, -1, &write, nullptr) != SQLITE_OK) {
        // Only sqlite3_exec fills message; after a failed prepare it is null and the connection
        // has the reason.
        error = path.string() + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

void IdTextConnection::Close() {
    // Statements go first: sqlite3_close refuses while one is left.
    sqlite3_finalize(select);
    sqlite3_finalize(write);
    sqlite3_close(db);
}

std::optional<std::string> IdTextConnection::Read(std::string_view id) {
    ResetOnExit reset{select};
    Bind(select, 1, id);
    int step = sqlite3_step(select);
    if (step == SQLITE_DONE) {
        return std::string();
    }
    if (step != SQLITE_ROW) {
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(select, 0);
    // Copied out before the reset, which invalidates SQLite's buffer.
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select, 0));
}

bool IdTextConnection::Write(std::string_view id, std::string_view text) {
    ResetOnExit reset{write};
    Bind(write, 1, id);
    Bind(write, 2, text);
    return sqlite3_step(write) == SQLITE_DONE;
}

bool IdTextConnection::Run(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace dh
