#include "ProgressTable.h"

#include <functional>

namespace dh {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS progress (id TEXT PRIMARY KEY NOT NULL, text TEXT NOT NULL);";

constexpr const char* Select = "SELECT text FROM progress WHERE id = ?1";
constexpr const char* Upsert =
    "INSERT INTO progress (id, text) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET text = excluded.text";

}  // namespace

std::unique_ptr<ProgressTable> ProgressTable::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<ProgressTable> table(new ProgressTable());
    // The writer first: it makes the file and its table for the readers.
    if (!table->writer_.Open(path, Schema, Select, Upsert, error)) {
        return nullptr;
    }
    for (Reader& reader : table->readers_) {
        if (!reader.connection.Open(path, Schema, Select, Upsert, error)) {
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
        ok = writer_.Write(pending->id, pending->progress);
    }
    if (!ok || !writer_.Run("COMMIT")) {
        writer_.Run("ROLLBACK");
        for (Pending* pending : batch) {
            pending->outcome = Outcome::Failed;
        }
    }
}

}  // namespace dh
