// The embedded store under uploads from many request threads at once: what it answers from memory
// must be what it wrote to the file, and its WAL must not grow without bound.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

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

    std::unique_ptr<SqliteStore> Open(SqliteStore::WalLimits limits = {}, SqliteStore::SyncWal syncWal = {}) {
        std::string error;
        auto store = SqliteStore::Open(dir_, error, limits, std::move(syncWal));
        EXPECT_TRUE(store) << error;
        return store;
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
    ASSERT_EQ(sqlite3_open((dir_ / "leaderboard.db").c_str(), &db), SQLITE_OK);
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

TEST_F(SqliteStoreTest, TheWalStaysBoundedUnderASteadyStreamOfUploads) {
    SqliteStore::WalLimits limits{.restartFrames = 64, .restMaxFrames = 32, .hardLimitFrames = 256};
    auto store = Open(limits);
    ASSERT_TRUE(store);
    constexpr int Threads = 8;
    constexpr int Uploads = 250;
    fs::path wal = dir_ / "leaderboard.db-wal";
    std::atomic<uintmax_t> largest{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(7 + t);
            for (int i = 0; i < Uploads; ++i) {
                // Ids all over the table, so that every batch changes pages of its own.
                PlayerRecord record{std::to_string(random() % 1000000000), std::string(20, 'x'),
                                    static_cast<int32_t>(random() % 100000), 0};
                ASSERT_TRUE(store->Submit(record));
                std::error_code ec;
                uintmax_t size = fs::file_size(wal, ec);
                if (!ec) {
                    uintmax_t seen = largest.load();
                    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A frame is a 4 KiB page and its header. Past the hard limit the writer copies the rest at
    // once and the next transaction rewinds; a batch adds a few dozen pages, and a rewind may
    // have to wait a few batches for the checkpoint thread. Without rewinds this stream leaves
    // a WAL of about 8 MB.
    constexpr uintmax_t FrameBytes = 4096 + 24;
    EXPECT_LE(largest.load(), (limits.hardLimitFrames + 256) * FrameBytes + 32)
        << "the WAL grew past its bound";
    size_t stored = store->Rank("0")->count;
    store.reset();
    store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->LoadedAtStart(), stored) << "every upload is still there after the rewinds";
    EXPECT_GT(stored, static_cast<size_t>(Threads * Uploads * 9 / 10));
}

TEST_F(SqliteStoreTest, AnUploadIsAnsweredOnlyOnceTheWalIsOnDiskAndAFailedSyncIsAFailure) {
    // The commit itself does not wait for the disk; the answer must.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool failing = false;
    auto store = Open({}, [&](int walFd) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        return !failing && ::fdatasync(walFd) == 0;
    });
    ASSERT_TRUE(store);
    std::atomic<int> answer{-1};
    std::thread upload([&] {
        answer = store->Submit(PlayerRecord{"16000000001000", "held", 10, 1}) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(answer.load(), -1) << "answered before the WAL was brought to disk";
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

}  // namespace
}  // namespace dh
