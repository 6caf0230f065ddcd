#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GroupCommit.h"
#include "IdTextFile.h"

namespace dh {

// The embedded store's verified progress of every player: one text per id in a SQLite file of
// its own (progress.db, beside the board), so the index keeps nothing for it and a write never
// waits behind a fold of the players' table. A write is on disk before Write() returns
// (synchronous=FULL, as the owners' file): a progress answered 200 survives a power cut, so an
// event accepted once is never accepted twice. Writes that arrive while one is being written wait
// and are then written together in one transaction, one sync for all of them.
class ProgressTable {
public:
    static std::unique_ptr<ProgressTable> Open(const std::filesystem::path& path, std::string& error);
    ~ProgressTable();

    ProgressTable(const ProgressTable&) = delete;
    ProgressTable& operator=(const ProgressTable&) = delete;

    // The id's progress; "" for none; nullopt when the file cannot be read.
    std::optional<std::string> Read(std::string_view id);

    enum class Outcome { Written, Changed, Failed };
    // Replaces `expected` ("" for none) by `progress`; Changed, writing nothing, when the id holds
    // something else by now.
    Outcome Write(std::string_view id, std::string_view expected, std::string_view progress);

private:
    using Connection = IdTextConnection;
    struct Pending {
        std::string_view id;
        std::string_view expected;
        std::string_view progress;
        Outcome outcome = Outcome::Failed;
    };

    ProgressTable() = default;
    void WriteBatch(const std::vector<Pending*>& batch);

    // Reads go to one of a few connections, so that reads beside many uploads do not queue on one.
    static constexpr size_t Readers = 8;
    struct Reader {
        std::mutex mutex;
        Connection connection;
    };
    Reader readers_[Readers];
    GroupCommit<Pending> commits_;
    Connection writer_;  // used by whichever caller writes the batch
};

}  // namespace dh
