#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// The embedded store's book of which id is bound to which owner: a small SQLite file of its own
// (owners.db, beside the board), so a binding never waits behind a fold's long transactions on
// the players' table and the index keeps nothing per player for it. It holds verifiers only
// (Ownership::VerifierOf), never a secret. A binding is on disk before Bind returns.
class OwnerTable {
public:
    static std::unique_ptr<OwnerTable> Open(const std::filesystem::path& path, std::string& error);
    ~OwnerTable();

    OwnerTable(const OwnerTable&) = delete;
    OwnerTable& operator=(const OwnerTable&) = delete;

    // The verifier id is bound to; "" for an id not bound; nullopt when the file cannot be read.
    std::optional<std::string> Verifier(std::string_view id);
    // Binds id to verifier unless it is bound already, and returns what it is bound to now (the
    // earlier binding wins); nullopt when the binding could not be stored.
    std::optional<std::string> Bind(std::string_view id, std::string_view verifier);

private:
    OwnerTable() = default;
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    std::optional<std::string> ReadLocked(std::string_view id);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace dh
