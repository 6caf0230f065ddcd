#pragma once
// The game's preference store on disk: one SQLite database, prefs.sqlite, in the user's data
// folder. Reads come from a copy held in memory; every write reaches the file before the call
// returns, so killing the game at any moment leaves each key with its old or its new value.
// A group of writes is one SQLite transaction, so a kill inside it leaves none of its writes.
// A file SQLite calls damaged is moved aside and a fresh store started: the game never refuses
// to start over its store. A healthy file the game may not write (its mode, its owner, a
// read-only folder) is never touched: it is read into a store that keeps this run's changes in
// memory only, and one that cannot even be read leaves a store that keeps nothing.
#include <filesystem>
#include <memory>

#include "platform/prefs/MemoryPreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

class SqlitePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // The store of <dir>/prefs.sqlite, creating the folder and the file when missing. Falls back
    // (with one log line) to a MemoryPreferenceStore that keeps ReadOnly the values of a save it
    // cannot write, or MemoryOnly nothing when no save can be read or made.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& dir);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int ReadInt(std::string_view key) override;
    void WriteInt(std::string_view key, int value) override;
    std::string ReadString(std::string_view key) override;
    void WriteString(std::string_view key, std::string_view value) override;
    KeyType TypeOf(std::string_view key) override;
    void ClearAll() override;
    std::vector<Entry> All() override;

protected:
    void OpenGroup() override;
    void CommitGroup() override;

private:
    // Why an open failed: Unusable (damaged) files are moved aside; any other failure (no
    // permission, a read-only folder, a lock held by another process, a full disk, no memory)
    // leaves the file alone.
    enum class Failure { None, Unusable, Transient };

    explicit SqlitePreferenceStore(std::filesystem::path file);
    Failure OpenFile(std::string& why);
    Failure LoadAll(std::string& why);
    void RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);
    // Runs one statement that has no answer (BEGIN, COMMIT); false, logged, when it failed.
    bool RunPlain(const char* sql, std::string_view what);
    // The fault hooks a crash test uses (see AfterWrite in the .cpp); off unless set.
    void AfterWrite();
    static std::filesystem::path MoveAside(const std::filesystem::path& file);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsertInt_ = nullptr;
    sqlite3_stmt* upsertString_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    MemoryPreferenceStore cache_;
    bool groupOpen_ = false;
    long writes_ = 0;
    long killAtWrite_ = 0;
    std::string tracePath_;
};

}  // namespace dh
