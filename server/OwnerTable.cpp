#include "OwnerTable.h"

#include <sqlite3.h>

#include <functional>

#include "ServerLog.h"
#include "ThreadName.h"

namespace dh {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS owners (id TEXT PRIMARY KEY NOT NULL, verifier TEXT NOT NULL) "
    "WITHOUT ROWID;";

constexpr const char* Select = "SELECT verifier FROM owners WHERE id = ?1";
constexpr const char* Insert =
    "INSERT INTO owners (id, verifier) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING";

}  // namespace

OwnerTable::BoundFilter::BoundFilter(size_t bits) : words_(bits / 64), mask_(bits - 1) {}

namespace {

// Two hashes of an id, from which the filter's probes are made.
std::pair<uint64_t, uint64_t> IdHashes(std::string_view id) {
    uint64_t first = std::hash<std::string_view>{}(id);
    uint64_t second = first * 0x9e3779b97f4a7c15ull;
    second ^= second >> 29;
    return {first, second | 1};
}

}  // namespace

void OwnerTable::BoundFilter::Add(std::string_view id) {
    auto [first, second] = IdHashes(id);
    for (int probe = 0; probe < Probes; ++probe) {
        uint64_t bit = (first + probe * second) & mask_;
        words_[bit / 64].fetch_or(uint64_t{1} << (bit % 64), std::memory_order_release);
    }
}

bool OwnerTable::BoundFilter::MayHave(std::string_view id) const {
    auto [first, second] = IdHashes(id);
    for (int probe = 0; probe < Probes; ++probe) {
        uint64_t bit = (first + probe * second) & mask_;
        if (!(words_[bit / 64].load(std::memory_order_acquire) & (uint64_t{1} << (bit % 64)))) {
            return false;
        }
    }
    return true;
}

OwnerTable::OwnerTable(const std::filesystem::path& path, size_t cacheEntries)
    : path_(path), cache_(cacheEntries), filter_(FilterBits) {}

std::unique_ptr<OwnerTable> OwnerTable::Open(const std::filesystem::path& path, std::string& error,
                                             size_t cacheEntries) {
    std::unique_ptr<OwnerTable> table(new OwnerTable(path, cacheEntries));
    if (!table->writer_.Open(path, Schema, Select, Insert, error)) {
        return nullptr;
    }
    for (size_t i = 0; i < ReaderCount; ++i) {
        table->readers_.push_back(std::make_unique<Reader>());
        if (!table->readers_.back()->connection.Open(path, Schema, Select, Insert, error)) {
            return nullptr;
        }
    }
    // Millions of bindings take seconds to read: the server is ready meanwhile, and asks the
    // file about every id until the filter is whole.
    table->filterLoader_ = StartNamedThread("lb-owners", [raw = table.get()] { raw->LoadFilter(); });
    return table;
}

OwnerTable::~OwnerTable() {
    stopping_ = true;
    if (filterLoader_.joinable()) {
        filterLoader_.join();
    }
    for (auto& reader : readers_) {
        reader->connection.Close();
    }
    writer_.Close();
}

void OwnerTable::LoadFilter() {
    sqlite3* db = nullptr;
    sqlite3_stmt* all = nullptr;
    bool read = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
                    SQLITE_OK &&
                sqlite3_prepare_v2(db, "SELECT id FROM owners", -1, &all, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (read && !stopping_ && (step = sqlite3_step(all)) == SQLITE_ROW) {
        filter_.Add(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)),
                                     static_cast<size_t>(sqlite3_column_bytes(all, 0))));
    }
    if (read && !stopping_ && step == SQLITE_DONE) {
        filterComplete_.store(true, std::memory_order_release);
    } else if (!stopping_) {
        // Only slower: every id is then asked of the file, as before the filter.
        ServerLog::Warn("cannot read the bound ids of " + path_.string() + ": " +
                        (db ? sqlite3_errmsg(db) : "out of memory") + "; each upload asks the file");
    }
    sqlite3_finalize(all);
    sqlite3_close(db);
}

size_t OwnerTable::MemoryBytes() const {
    return cache_.Bytes() + filter_.Bytes();
}

std::optional<std::string> OwnerTable::Known(std::string_view id) {
    if (auto verifier = cache_.Find(id)) {
        return verifier;
    }
    if (filterComplete_.load(std::memory_order_acquire) && !filter_.MayHave(id)) {
        return std::string();
    }
    return std::nullopt;
}

std::optional<std::string> OwnerTable::Verifier(std::string_view id) {
    if (auto known = Known(id)) {
        return known;
    }
    // The first free reader from a turning start, or the one at the start when all are busy.
    size_t start = nextReader_.fetch_add(1, std::memory_order_relaxed);
    Reader* reader = nullptr;
    std::unique_lock<std::mutex> lock;
    for (size_t i = 0; i < readers_.size() && !reader; ++i) {
        Reader& candidate = *readers_[(start + i) % readers_.size()];
        lock = std::unique_lock(candidate.mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            reader = &candidate;
        }
    }
    if (!reader) {
        reader = readers_[start % readers_.size()].get();
        lock = std::unique_lock(reader->mutex);
    }
    std::optional<std::string> verifier = reader->connection.Read(id);
    lock.unlock();
    if (verifier && !verifier->empty()) {
        cache_.Remember(id, *verifier);
    }
    return verifier;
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
    if (mine.result && !mine.result->empty()) {
        cache_.Remember(id, *mine.result);
    }
    return mine.result;
}

void OwnerTable::WriteBatch(const std::vector<Binding*>& batch) {
    bool written = writer_.Run("BEGIN IMMEDIATE");
    for (Binding* binding : batch) {
        if (!written) {
            break;
        }
        // In the filter before it is in the file: an id that may be bound is asked of the file,
        // and one whose binding then fails only costs that read.
        filter_.Add(binding->id);
        written = writer_.Write(binding->id, binding->verifier);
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
