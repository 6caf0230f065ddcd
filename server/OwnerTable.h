#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "IdTextFile.h"
#include "Ownership.h"

namespace dh {

// The embedded store's book of which id is bound to which owner: a small SQLite file of its own
// (owners.db, beside the board), so a binding never waits behind a fold's long transactions on
// the players' table and the index keeps nothing per player for it. It holds verifiers only
// (Ownership::VerifierOf), never a secret. A binding is on disk before Bind returns. Bindings that
// arrive while one is being written wait and are then written together in one transaction, one
// sync for all of them: when a new version of the game reaches a full board, every player's
// next upload binds.
//
// Most uploads are told apart without reading the file. This process is the only one that
// writes it (the data folder is locked), so what it knows of the file is exact: a filter of every
// bound id, filled from the file in the background after the start and with each binding, says
// for sure of an id never bound that it is open; a bounded cache keeps the verifiers read or
// written lately. Only a bound id that is not in the cache is read from the file.
class OwnerTable {
public:
    // cacheEntries: the verifiers kept in memory (VerifierCache::EntryBytes each).
    static std::unique_ptr<OwnerTable> Open(const std::filesystem::path& path, std::string& error,
                                            size_t cacheEntries = DefaultCacheEntries);
    ~OwnerTable();

    OwnerTable(const OwnerTable&) = delete;
    OwnerTable& operator=(const OwnerTable&) = delete;

    // 262,144 verifiers, 14 MiB.
    static constexpr size_t DefaultCacheEntries = size_t{1} << 18;

    // The verifier id is bound to; "" for an id not bound; nullopt when the file cannot be read.
    std::optional<std::string> Verifier(std::string_view id);
    // The same without reading the file: nullopt when only the file can tell.
    std::optional<std::string> Known(std::string_view id);
    // Binds id to verifier unless it is bound already, and returns what it is bound to now (the
    // earlier binding wins); nullopt when the binding could not be stored.
    std::optional<std::string> Bind(std::string_view id, std::string_view verifier);

    // Memory the filter and the cache take, for the operators' notes.
    size_t MemoryBytes() const;

private:
    // One connection for writes and a few for reads: WAL lets reads go on side by side while a
    // binding syncs.
    using Connection = IdTextConnection;
    struct alignas(64) Reader {
        std::mutex mutex;
        Connection connection;
    };
    struct Binding {
        std::string_view id;
        std::string_view verifier;
        std::optional<std::string> result;
        bool done = false;
    };
    // Every bound id, as a few bits each in a fixed table: an id whose bits are not all set was
    // never bound. Bits are only ever set, so readers need no lock.
    class BoundFilter {
    public:
        explicit BoundFilter(size_t bits);
        void Add(std::string_view id);
        bool MayHave(std::string_view id) const;
        size_t Bytes() const { return words_.size() * sizeof(uint64_t); }

    private:
        static constexpr int Probes = 4;
        std::vector<std::atomic<uint64_t>> words_;
        uint64_t mask_;
    };
    static constexpr size_t ReaderCount = 8;
    // 16 MiB: of ids never bound, 0.5 % look bound at 10 M bound ids, 4 % at 20 M.
    static constexpr size_t FilterBits = size_t{1} << 27;

    OwnerTable(const std::filesystem::path& path, size_t cacheEntries);
    // Writes the bindings in one transaction and fills in their results.
    void WriteBatch(const std::vector<Binding*>& batch);
    // Fills the filter from the file, then marks it complete.
    void LoadFilter();

    std::filesystem::path path_;
    VerifierCache cache_;
    BoundFilter filter_;
    std::atomic<bool> filterComplete_{false};
    std::atomic<bool> stopping_{false};
    std::thread filterLoader_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::atomic<size_t> nextReader_{0};
    std::mutex bindMutex_;
    std::condition_variable bindWake_;
    std::vector<Binding*> queue_;
    bool writing_ = false;
    Connection writer_;
};

}  // namespace dh
