#include "ProgressTable.h"

#include <sqlite3.h>

#include <functional>

namespace dh {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS progress (id TEXT PRIMARY KEY NOT NULL, text TEXT NOT NULL);";

struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void Bind(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

bool ProgressTable::Connection::Open(const std::filesystem::path& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) !=
            SQLITE_OK ||
        sqlite3_exec(db, Schema, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT text FROM progress WHERE id = ?1", -1, &select, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO progress (id, text) VALUES (?1, ?2) "
                           "ON CONFLICT (id) DO UPDATE SET text = excluded.text",
                           -1, &upsert, nullptr) != SQLITE_OK) {
        error = path.string() + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

void ProgressTable::Connection::Close() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

std::optional<std::string> ProgressTable::Connection::Read(std::string_view id) {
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
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select, 0));
}

bool ProgressTable::Connection::Run(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<ProgressTable> ProgressTable::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<ProgressTable> table(new ProgressTable());
    // The writer first: it makes the file and its table for the readers.
    if (!table->writer_.Open(path, error)) {
        return nullptr;
    }
    for (Reader& reader : table->readers_) {
        if (!reader.connection.Open(path, error)) {
            return nullptr;
        }
    }
    return table;
}

ProgressTable::~ProgressTable() {
    for (Reader& reader : readers_) {
        reader.connection.Close();
    }
    writer_.Close();
}

std::optional<std::string> ProgressTable::Read(std::string_view id) {
    // Spread by id, so that one player's reads always meet on one connection and others' rarely do.
    Reader& reader = readers_[std::hash<std::string_view>{}(id) % Readers];
    std::lock_guard lock(reader.mutex);
    return reader.connection.Read(id);
}

ProgressTable::Outcome ProgressTable::Write(std::string_view id, std::string_view expected,
                                            std::string_view progress) {
    Pending mine{id, expected, progress};
    commits_.Run(mine, [this](const std::vector<Pending*>& batch) { WriteBatch(batch); });
    return mine.outcome;
}

void ProgressTable::WriteBatch(const std::vector<Pending*>& batch) {
    bool ok = writer_.Run("BEGIN IMMEDIATE");
    // In queue order and read back inside the transaction: of two writes of one id in a batch,
    // the second sees what the first wrote.
    for (Pending* pending : batch) {
        if (!ok) {
            break;
        }
        auto now = writer_.Read(pending->id);
        if (!now) {
            ok = false;
            break;
        }
        if (*now != pending->expected) {
            pending->outcome = Outcome::Changed;
            continue;
        }
        pending->outcome = Outcome::Written;
        if (pending->expected == pending->progress) {
            continue;
        }
        ResetOnExit reset{writer_.upsert};
        Bind(writer_.upsert, 1, pending->id);
        Bind(writer_.upsert, 2, pending->progress);
        ok = sqlite3_step(writer_.upsert) == SQLITE_DONE;
    }
    if (!ok || !writer_.Run("COMMIT")) {
        writer_.Run("ROLLBACK");
        for (Pending* pending : batch) {
            pending->outcome = Outcome::Failed;
        }
    }
}

}  // namespace dh
