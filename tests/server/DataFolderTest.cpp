// The data folder's format: the previous release's folder is taken over with nothing lost, and
// afterwards that release finds no database where it looks; folders of a newer format, or with
// something unknown where the marker belongs, are refused with a reason.
#include "DataFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SqliteStore.h"
#include "UploadLog.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("dh-folder-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static int Exec(const fs::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        int status = sqlite3_open(file.c_str(), &db);
        if (status == SQLITE_OK) {
            status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return status;
    }

    // A folder as the previous release leaves it after a crash: the table in leaderboard.db (in
    // WAL mode) and an upload the table does not hold yet in the log.
    void MakePreviousReleaseFolder() {
        ASSERT_EQ(
            Exec(dir_ / "leaderboard.db",
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE players (id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL,"
                 " score INTEGER NOT NULL, avatar INTEGER NOT NULL, seq INTEGER NOT NULL) WITHOUT ROWID;"
                 "CREATE TABLE counters (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO players VALUES ('1', 'in the table', 40, 2, 1);"
                 "INSERT INTO counters VALUES ('log_folded', 0);"),
            SQLITE_OK);
        std::string error;
        auto log = UploadLog::Create(dir_, 1, 64 << 10, nullptr, error);
        ASSERT_TRUE(log) << error;
        std::string frame;
        UploadLog::AppendFrame(frame, 1, 0, {{"2", "only in the log", 70, 1}}, {2});
        ASSERT_TRUE(log->Append(frame));
    }

    std::unique_ptr<SqliteStore> Open(std::string& error) { return SqliteStore::Open(dir_, error); }

    fs::path dir_;
};

TEST_F(DataFolderTest, ThePreviousReleasesFolderIsTakenOverAndThatReleaseCanNoLongerOpenIt) {
    MakePreviousReleaseFolder();
    std::string error;
    {
        auto store = Open(error);
        ASSERT_TRUE(store) << error;
        auto top = store->Top(10);
        ASSERT_TRUE(top);
        ASSERT_EQ(top->size(), 2u);
        EXPECT_EQ(top->at(0).record.username, "only in the log");
        EXPECT_EQ(top->at(1).record.username, "in the table");
    }
    // Where the previous release opens its table there is no database any more.
    EXPECT_EQ(Exec(dir_ / "leaderboard.db", "SELECT count(*) FROM players"), SQLITE_NOTADB);
    std::ifstream marker(dir_ / "leaderboard.db");
    std::string first;
    std::getline(marker, first);
    EXPECT_EQ(first, "duelhall-leaderboard data folder, format 2");
    // And this release opens it again as it left it.
    auto again = Open(error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Rank("2")->position, 1u);
    EXPECT_EQ(again->LoadedAtStart(), 2u);
}

TEST_F(DataFolderTest, ATakeOverCutShortIsFinishedAtTheNextStart) {
    MakePreviousReleaseFolder();
    // The crash came after the table got its new name, before the marker replaced the old one.
    ASSERT_EQ(::link((dir_ / "leaderboard.db").c_str(), (dir_ / "board.db").c_str()), 0);
    std::string error;
    auto store = Open(error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->Top(10)->size(), 2u);
    EXPECT_EQ(Exec(dir_ / "leaderboard.db", "SELECT 1 FROM players"), SQLITE_NOTADB);
}

TEST_F(DataFolderTest, FoldersThisReleaseDoesNotUnderstandAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a newer format's marker",
         [](const fs::path& dir) { std::ofstream(dir / "leaderboard.db") << DataFolder::MarkerText(3); },
         "format 3, written by a newer release"},
        {"something else where the marker belongs",
         [](const fs::path& dir) { std::ofstream(dir / "leaderboard.db") << "my notes"; },
         "neither this server's table nor its marker"},
        {"a table of a newer format",
         [](const fs::path& dir) {
             std::ofstream(dir / "leaderboard.db") << DataFolder::MarkerText(2);
             ASSERT_EQ(Exec(dir / "board.db",
                            "CREATE TABLE counters (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                            "INSERT INTO counters VALUES ('format', 3);"),
                       SQLITE_OK);
         },
         "format 3, written by a newer release"},
        {"an old table beside a new one",
         [](const fs::path& dir) {
             ASSERT_EQ(Exec(dir / "leaderboard.db", "CREATE TABLE t (x);"), SQLITE_OK);
             ASSERT_EQ(Exec(dir / "board.db", "CREATE TABLE t (x);"), SQLITE_OK);
         },
         "holds both board.db and an older leaderboard.db"},
    };
    for (const Case& c : cases) {
        fs::path dir = dir_ / c.what;
        fs::create_directories(dir);
        c.make(dir);
        std::string error;
        EXPECT_FALSE(SqliteStore::Open(dir, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace dh
