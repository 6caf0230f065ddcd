// The embedded store under uploads from many request threads at once: what it answers from memory
// must be what it wrote to disk, its upload log must be folded into the table and stay short, and
// what a crash leaves behind must come back at start.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "DataFolder.h"
#include "SqliteStore.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("dh-lbstore-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<SqliteStore> Open(SqliteStore::LogLimits limits = Small,
                                      SqliteStore::SyncLog syncLog = {}, const fs::path& dir = {}) {
        std::string error;
        auto store = SqliteStore::Open(dir.empty() ? dir_ : dir, error, limits, std::move(syncLog));
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Log files of 64 KiB, folded once they hold 16 KiB: a few hundred uploads.
    static inline const SqliteStore::LogLimits Small{
        .foldBytes = 16 << 10, .fileBytes = 64 << 10, .freeBytes = {}};
    // Never folded while the store runs.
    static inline const SqliteStore::LogLimits NoFolds{
        .foldBytes = 1ull << 40, .fileBytes = 64 << 10, .freeBytes = {}};

    // The log files and leftovers in the folder.
    std::vector<std::string> LogFiles(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("uploads.")) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

std::string Rows(const std::vector<TopEntry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += std::to_string(entry.position) + " " + entry.record.id + " " + entry.record.username + " " +
                std::to_string(entry.record.score) + " " + std::to_string(entry.record.profileImageNumber) +
                "\n";
    }
    return text;
}

TEST_F(SqliteStoreTest, ConcurrentUploadsLeaveTheSameBoardInMemoryAndInTheFile) {
    auto store = Open();
    ASSERT_TRUE(store);
    constexpr int Threads = 12;
    constexpr int IdsPerThread = 40;
    std::mutex mutex;
    std::map<std::string, PlayerRecord> latest;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            for (int i = 0; i < 150; ++i) {
                // Few scores, and the same upload sent twice now and then: ties and kept places
                // across batches written while the one before is still going into the index.
                PlayerRecord record{std::to_string(t * 1000 + random() % IdsPerThread),
                                    std::string(1, 'p').append(std::to_string(i)),
                                    static_cast<int32_t>(random() % 6), static_cast<int>(random() % 4)};
                for (int send = 0; send < (random() % 3 == 0 ? 2 : 1); ++send) {
                    ASSERT_TRUE(store->Submit(record));
                }
                std::lock_guard lock(mutex);
                latest[record.id] = record;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto inMemory = store->Top(100000);
    ASSERT_TRUE(inMemory);
    ASSERT_EQ(inMemory->size(), latest.size());
    for (const auto& entry : *inMemory) {
        EXPECT_EQ(entry.record, latest[entry.record.id]) << "each id holds its own last upload";
    }
    std::string before = Rows(*inMemory);

    store.reset();
    store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), latest.size());
    EXPECT_EQ(Rows(*store->Top(100000)), before) << "same records, same order, same positions";
}

// Rows edited by hand into something no upload could make are left out at start, and new uploads
// still rank after every row that was kept.
TEST_F(SqliteStoreTest, RowsNoUploadCouldMakeAreLeftOutAtStart) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Submit({"1", "kept", 50, 3}));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / DataFolder::TableName).c_str(), &db), SQLITE_OK);
    const char* rows =
        "INSERT INTO players (id, username, score, avatar, seq) VALUES"
        " ('2', 'kept too', 50, 0, 900),"
        " ('not an id!', 'bad id', 10, 0, 901),"
        " ('3', 'negative score', -1, 0, 902),"
        " ('4', 'avatar out of range', 10, 256, 903),"
        " ('5', 'negative sequence', 10, 0, -1),"
        " ('6', 'sequence past the index', 10, 0, 281474976710656),"
        " ('123456789012345678901', 'id too long', 10, 0, 904)";
    ASSERT_EQ(sqlite3_exec(db, rows, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), 2u);
    auto top = store->Top(10);
    ASSERT_TRUE(top);
    EXPECT_EQ(Rows(*top), "1 1 kept 50 3\n1 2 kept too 50 0\n");
    // A tie goes to the earlier upload: a new one must come after the highest sequence kept.
    ASSERT_TRUE(store->Submit({"7", "new", 50, 1}));
    top = store->Top(10);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->back().record.id, "7");
}

TEST_F(SqliteStoreTest, TheLogIsFoldedAsItGrowsAndStaysShort) {
    auto store = Open();
    ASSERT_TRUE(store);
    constexpr int Threads = 8;
    constexpr int Uploads = 250;
    std::atomic<uint64_t> newest{0};
    std::atomic<size_t> mostFiles{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(7 + t);
            for (int i = 0; i < Uploads; ++i) {
                PlayerRecord record{std::to_string(random() % 1000000000), std::string(20, 'x'),
                                    static_cast<int32_t>(random() % 100000), 0};
                ASSERT_TRUE(store->Submit(record));
                size_t files = 0;
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(dir_, ec)) {
                    std::string name = entry.path().filename().string();
                    if (name.starts_with("uploads.") && name.ends_with(".log")) {
                        ++files;
                        uint64_t generation = std::stoull(name.substr(8));
                        uint64_t seen = newest.load();
                        while (generation > seen && !newest.compare_exchange_weak(seen, generation)) {
                        }
                    }
                }
                size_t seen = mostFiles.load();
                while (files > seen && !mostFiles.compare_exchange_weak(seen, files)) {
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 2,000 uploads of about 50 bytes fill the log several times over: each fold starts a new
    // file, and the writer's file, the one being folded and one spare are all there ever is.
    EXPECT_GE(newest.load(), 4u) << "the log was not folded as it filled";
    EXPECT_LE(mostFiles.load(), 3u);
    auto before = Rows(*store->Top(100000));
    size_t stored = store->Rank("0")->count;
    EXPECT_GT(stored, static_cast<size_t>(Threads * Uploads * 9 / 10));
    store.reset();

    // Stopped cleanly, the table holds everything: no log file has frames the next start needs.
    store = Open(NoFolds);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), stored);
    EXPECT_EQ(Rows(*store->Top(100000)), before);
}

// A fold that fails (here: its new log file cannot be made) is counted for /metrics and tried
// again, and succeeds once it can; no upload is lost meanwhile.
TEST_F(SqliteStoreTest, AFailedFoldIsCountedAndTriedAgain) {
    auto store = Open();
    ASSERT_TRUE(store);
    // A folder where the first fold's new log file should go.
    fs::create_directories(dir_ / "uploads.2.log" / "in-the-way");
    int sent = 0;
    auto send = [&](int count) {
        for (int i = 0; i < count; ++i, ++sent) {
            ASSERT_TRUE(store->Submit({std::to_string(1000 + sent), std::string(20, 'x'), sent, 0}));
        }
    };
    auto waitFor = [](auto done) {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10); !done();) {
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    send(400);  // past the 16 KiB a fold waits for
    EXPECT_TRUE(waitFor([&] { return store->BackgroundFailures() >= 1; }));

    fs::remove_all(dir_ / "uploads.2.log");
    uint64_t failures = store->BackgroundFailures();
    EXPECT_TRUE(waitFor([&] { return fs::is_regular_file(dir_ / "uploads.2.log"); }))
        << "the fold was not tried again";
    send(400);
    EXPECT_TRUE(waitFor([&] { return fs::exists(dir_ / "uploads.3.log"); }))
        << "folds stopped after the failure";
    EXPECT_LE(store->BackgroundFailures(), failures + 1);
    EXPECT_EQ(store->Rank("")->count, static_cast<size_t>(sent));
    store.reset();
    store = Open(NoFolds);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), static_cast<size_t>(sent));
}

// A crash leaves the table behind the log: what the log holds comes back at start, newest upload
// of each id last, with the places it had, and is folded at once.
TEST_F(SqliteStoreTest, AfterACrashTheStartReplaysTheLog) {
    fs::path crashed = dir_ / "crashed";
    std::string before;
    {
        auto store = Open(NoFolds, {}, dir_ / "live");
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Submit({"1", "first", 50, 1}));
        ASSERT_TRUE(store->Submit({"2", "second", 50, 2}));
        ASSERT_TRUE(store->Submit({"1", "first renamed", 50, 3}));  // keeps its place before 2
        ASSERT_TRUE(store->Submit({"3", "third", 70, 0}));
        ASSERT_TRUE(store->Submit({"3", "third", 20, 0}));
        before = Rows(*store->Top(10));
        // Everything answered is on disk and nothing writes now: a copy is what a crash leaves.
        fs::copy(dir_ / "live", crashed, fs::copy_options::recursive);
    }
    ASSERT_EQ(before, "1 1 first renamed 50 3\n1 2 second 50 2\n3 3 third 20 0\n");
    {
        auto store = Open(NoFolds, {}, crashed);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->LoadedAtStart(), 0u) << "the table itself had nothing yet";
        EXPECT_EQ(Rows(*store->Top(10)), before);
        // A tie goes to the earlier upload, also after a replay.
        ASSERT_TRUE(store->Submit({"4", "fourth", 50, 0}));
        EXPECT_EQ(store->Top(10)->at(2).record.id, "4");
        // The replayed file is folded without waiting for the log to fill.
        int rows = 0;
        for (int i = 0; i < 250 && rows < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2((crashed / DataFolder::TableName).c_str(), &db, SQLITE_OPEN_READONLY,
                                      nullptr),
                      SQLITE_OK);
            sqlite3_exec(
                db, "SELECT count(*) FROM players",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = std::atoi(values[0]);
                    return 0;
                },
                &rows, nullptr);
            sqlite3_close(db);
        }
        EXPECT_GE(rows, 3) << "the replayed uploads were not folded into the table";
    }
    auto store = Open(NoFolds, {}, crashed);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), 4u);
}

TEST_F(SqliteStoreTest, AnUploadIsAnsweredOnlyOnceTheLogIsOnDiskAndAFailedSyncIsAFailure) {
    // Appending to the log does not wait for the disk; the answer must.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool failing = false;
    auto store = Open(Small, [&](int logFd) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        if (failing) {
            errno = EIO;  // what a failing disk reports
            return false;
        }
        return ::fdatasync(logFd) == 0;
    });
    ASSERT_TRUE(store);
    std::atomic<int> answer{-1};
    std::thread upload([&] {
        answer = store->Submit(PlayerRecord{"16000000001000", "held", 10, 1}) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(answer.load(), -1) << "answered before the log was brought to disk";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    upload.join();
    EXPECT_EQ(answer.load(), 1);

    {
        std::lock_guard lock(mutex);
        failing = true;
    }
    EXPECT_FALSE(store->Submit(PlayerRecord{"16000000001001", "lost", 20, 1}));
    EXPECT_FALSE(store->CheckCommit()) << "the health check must see a disk that does not sync";
    {
        std::lock_guard lock(mutex);
        failing = false;
    }
    EXPECT_TRUE(store->Submit(PlayerRecord{"16000000001002", "back", 30, 1}));
}

// A full disk (played by the free-space hook; the log files are made in advance, so appends in
// them never need new space): the store starts and serves reads, refuses uploads until there is
// room, comes back by itself, and once its only file is full it folds it and reuses it in place.
TEST_F(SqliteStoreTest, AFullDiskRefusesUploadsButNeverReadsAndLosesNothingAnswered) {
    auto free = std::make_shared<std::atomic<uint64_t>>(0);
    SqliteStore::LogLimits limits = Small;
    limits.freeBytes = [free](const fs::path&) { return free->load(); };
    auto store = Open(limits);
    ASSERT_TRUE(store) << "a start on a full disk";
    EXPECT_NE(store->Trouble().find("no room"), std::string::npos) << store->Trouble();
    EXPECT_TRUE(store->Top(10));
    EXPECT_FALSE(store->Submit({"1", "Ann", 10, 0}));
    EXPECT_TRUE(LogFiles(dir_).empty()) << "a failed try leaves no file";

    *free = UINT64_MAX;
    bool stored = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !stored && std::chrono::steady_clock::now() < end;) {
        stored = store->Submit({"1", "Ann", 10, 0});
    }
    EXPECT_TRUE(stored) << "room again: uploads pass";
    EXPECT_EQ(store->Trouble(), "");

    // No room for a second file: the first one fills, is folded whole and starts over in place.
    *free = 0;
    std::map<std::string, int32_t> acknowledged{{"1", 10}};
    int refused = 0;
    int storedAfterRefusal = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; storedAfterRefusal < 200 && std::chrono::steady_clock::now() < end; ++i) {
        std::string id = std::to_string(100 + i % 700);
        if (store->Submit({id, "player" + id, i, 0})) {
            acknowledged[id] = i;
            storedAfterRefusal += refused > 0 ? 1 : 0;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "the moment the file was full";
    EXPECT_EQ(storedAfterRefusal, 200) << "uploads came back without new space";
    EXPECT_LE(LogFiles(dir_).size(), 2u);
    store.reset();
    store = Open(limits);
    ASSERT_TRUE(store);
    auto top = store->Top(100000);
    ASSERT_TRUE(top);
    std::map<std::string, int32_t> kept;
    for (const auto& entry : *top) {
        kept[entry.record.id] = entry.record.score;
    }
    EXPECT_EQ(kept, acknowledged);
}

// Killed again and again just after each start: every start folds what the one before logged
// and starts the log over in the newest file, so the folder does not grow.
TEST_F(SqliteStoreTest, RepeatedCrashesDoNotGrowTheFolder) {
    fs::path live = dir_ / "live";
    {
        auto store = Open(NoFolds, {}, live);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Submit({"1", "first", 5, 0}));
    }
    std::vector<std::string> first = LogFiles(live);
    for (int crash = 0; crash < 6; ++crash) {
        fs::path image = dir_ / ("crash" + std::to_string(crash));
        auto store = Open(NoFolds, {}, live);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Submit({std::to_string(10 + crash), "later", 10 + crash, 0}));
        // Everything answered is on disk, and the fold of the start is done once an upload is
        // answered: a copy now is what a crash leaves.
        fs::copy(live, image, fs::copy_options::recursive);
        store.reset();  // the copy goes on, not this folder that was stopped cleanly
        live = image;
    }
    auto store = Open(NoFolds, {}, live);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Rank("15")->count, 7u);
    EXPECT_LE(LogFiles(live).size(), first.size() + 1) << "at most one log file more than after one start";
}

}  // namespace
}  // namespace dh
