#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// The embedded store's book of which id is bound to which owner: a small SQLite file of its own
// (owners.db, beside the board), so a binding never waits behind a fold's long transactions on
// the players' table and the index keeps nothing per player for it. It holds verifiers only
// (Ownership::VerifierOf), never a secret. A binding is on disk before Bind returns. Bindings that
// arrive while one is being written wait and are then written together in one transaction, one
// sync for all of them: when a new version of the game reaches a full board, every player's
// next upload binds.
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
    // One connection for reads and one for writes: WAL lets reads go on while a binding syncs.
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        bool Open(const std::filesystem::path& path, std::string& error);
        void Close();
        std::optional<std::string> Read(std::string_view id);
        bool Run(const char* sql);
    };
    struct Binding {
        std::string_view id;
        std::string_view verifier;
        std::optional<std::string> result;
        bool done = false;
    };

    OwnerTable() = default;
    // Writes the bindings in one transaction and fills in their results.
    void WriteBatch(const std::vector<Binding*>& batch);

    std::mutex readMutex_;
    Connection reader_;
    std::mutex bindMutex_;
    std::condition_variable bindWake_;
    std::vector<Binding*> queue_;
    bool writing_ = false;
    Connection writer_;
};

}  // namespace dh
