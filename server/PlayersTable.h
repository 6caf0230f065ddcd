#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlayerRecord.h"
#include "RankIndex.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// The embedded store's players' table: a SQLite file in WAL mode with one row per player and a
// few counters (the pings, which log files the rows cover, the folder's format). Only folds write
// it, in large transactions; at start it is read into the index on several threads at once. Not
// safe for use from two threads at once: the store uses it from its start and its fold thread.
class PlayersTable {
public:
    // Every log file up to this generation is folded into the table.
    static constexpr const char* FoldedCounter = "log_folded";
    static constexpr const char* PingsCounter = "pings";
    static constexpr const char* FormatCounter = "format";
    // Rows of one fold transaction (see SqliteStore::WriteChanged).
    static constexpr size_t RowsPerTransaction = 4096;

    // Opens or creates the table at `path` and checks (or records) its format; nullptr with a
    // reason in error.
    static std::unique_ptr<PlayersTable> Open(const std::filesystem::path& path, std::string& error);
    ~PlayersTable();
    PlayersTable(const PlayersTable&) = delete;
    PlayersTable& operator=(const PlayersTable&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Reads every row into `index` (then finished with FinishLoad) in the file's own order, on
    // several connections at once. A row no upload could have made (edited by hand) is left out
    // and counted in `skipped`; `highestSequence` is the highest of the rows kept.
    bool Load(RankIndex& index, size_t& skipped, uint64_t& highestSequence, std::string& error);

    // A counter's value; 0 when the table has none.
    bool ReadCounter(const char* name, uint64_t& value, std::string& error);

    // One transaction of a fold: Begin, Write as often as needed, SetCounter, then Commit (or
    // Rollback after a failure). `durable`: the commit waits for the disk, and with it every
    // commit before (WAL); the others do not.
    bool Begin(bool durable, std::string& error);
    // Upserts the records at their places; a later record of the same id wins.
    bool Write(const std::vector<PlayerRecord>& records, const std::vector<uint64_t>& sequences,
               std::string& error);
    bool SetCounter(const char* name, uint64_t value, std::string& error);
    bool Commit(std::string& error);
    void Rollback();
    // After a fold: SQLite's page cache goes back and the WAL starts from the top again.
    void AfterFold();

private:
    PlayersTable() = default;
    bool Execute(const char* sql, std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    sqlite3_stmt* UpsertFor(size_t rows);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    // Multi-row upserts by row count (1, 2, 4, ... MaxRowsPerStatement), prepared on first use.
    std::vector<sqlite3_stmt*> upserts_;
    sqlite3_stmt* setCounter_ = nullptr;
};

}  // namespace dh
