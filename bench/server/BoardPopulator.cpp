/*
 * Fills a server data folder with made-up players for benchmarks: board rows, ownership verifiers
 * and saved progress. A player is known only by an index, from which the id and secret are
 * computed, so the three fillers agree on who player i is without sharing any state. Owners and
 * progress go through one two-column writer, while the board has its own five-column loop. Each
 * filler inserts in a single transaction and replaces rows whose key already exists, so it can be
 * run again over the same folder.
 */
#include "BoardPopulator.h"

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>
#include <utility>

#include "DataFolder.h"
#include "Ownership.h"
#include "ProgressTable.h"
#include "SqliteStore.h"

namespace dh {

namespace {

// Writes count rows of two text columns (row(i) gives the i-th) into an existing SQLite file in
// one transaction, without syncing: a made-up board is made again rather than kept.
bool WriteRows(const std::filesystem::path& path, const char* insertSql, size_t count,
               const std::function<std::pair<std::string, std::string>(size_t)>& row, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + path.string();
        sqlite3_close(db);
        return false;
    }
    // One transaction spares a commit per row; closing the connection before COMMIT rolls back
    // every row, so a failed run adds none.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < count; ++i) {
        auto [first, second] = row(i);
        // A stepped statement must be reset before it takes new bindings.
        sqlite3_reset(insert);
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because both strings die at
        // the end of this iteration.
        sqlite3_bind_text(insert, 1, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, second.data(), static_cast<int>(second.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    // Finalized on failure too, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // The message belongs to the connection, so it is copied before the close.
        error = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace

// Ten digits followed by four, unique for each index: 8999 gives 16000000009999 and 9000 gives
// 16000000011000.
std::string BoardPopulator::IdOf(size_t i) {
    return std::to_string(1600000000ull + i / 9000) + std::to_string(1000 + i % 9000);
}

// The index in decimal, zero-padded to 32 characters; a 64-bit index has at most 20 digits, so the
// text and its terminator fit the buffer.
std::string BoardPopulator::SecretOf(size_t i) {
    char text[40];
    std::snprintf(text, sizeof text, "%032zu", i);
    return text;
}

bool BoardPopulator::BindFirst(const std::filesystem::path& dataDir, size_t count, std::string& error) {
    return WriteRows(
        dataDir / "owners.db", "INSERT OR REPLACE INTO owners (id, verifier) VALUES (?1, ?2)", count,
        [](size_t i) {
            std::string id = IdOf(i);
            // Computed before the return moves id away.
            std::string verifier = Ownership::VerifierOf(id, SecretOf(i));
            return std::pair{std::move(id), std::move(verifier)};
        },
        error);
}

bool BoardPopulator::Populate(const std::filesystem::path& dataDir, size_t count, std::string& error) {
    if (!SqliteStore::Open(dataDir, error)) {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open((dataDir / DataFolder::TableName).c_str(), &db) != SQLITE_OK) {
        error = "cannot open the board file";
        return false;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT OR REPLACE INTO players (id, username, score, avatar, seq) VALUES (?1, ?2, ?3, ?4, ?5)",
        -1, &insert, nullptr);
    // With a fixed seed the generator yields the same sequence each run; adding or reordering
    // draws below changes the rows that follow.
    std::mt19937_64 random(42);
    // The mean is about 2000 and low scores are the likeliest, so a large board has many ties.
    std::geometric_distribution<int> bunched(0.0005);
    const char* syllables[] = {"ka", "ro", "mi", "zu", "te", "Ли", "са", "ор", "ник", "ва"};
    for (size_t i = 0; i < count; ++i) {
        std::string id = IdOf(i);
        std::string name;
        size_t parts = 1 + random() % 5;
        for (size_t k = 0; k < parts; ++k) {
            name += syllables[random() % 10];
        }
        int score = std::min(bunched(random), 2147483647);
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, score);
        sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(random() % 16));
        // Numbered from 1 in insertion order.
        sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(i + 1));
        if (sqlite3_step(insert) != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            sqlite3_finalize(insert);
            sqlite3_close(db);
            return false;
        }
    }
    sqlite3_finalize(insert);
    bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return ok;
}

// Here count is the end of the index range, not the number of rows: first 100 and count 250 write
// 150 rows, for players 100 to 249. When first reaches count, the check keeps the unsigned
// subtraction from wrapping and nothing is written.
bool BoardPopulator::PopulateProgress(const std::filesystem::path& dataDir, size_t first, size_t count,
                                      const std::string& progress, std::string& error) {
    auto path = dataDir / "progress.db";
    if (!ProgressTable::Open(path, error)) {
        return false;
    }
    return WriteRows(
        path, "INSERT OR REPLACE INTO progress (id, text) VALUES (?1, ?2)", count > first ? count - first : 0,
        [&progress, first](size_t i) {
            return std::pair{IdOf(first + i), progress};
        },
        error);
}

}  // namespace dh
