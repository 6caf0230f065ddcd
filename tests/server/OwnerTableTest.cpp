// What the server knows of owners without reading the store: never more than the store holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "OwnerTable.h"
#include "Ownership.h"

namespace dh::test {
namespace {

std::string SecretOf(int i) {
    std::string digits = std::to_string(i);
    return std::string(32 - digits.size(), 'a') + digits;
}

std::string VerifierOf(int i) {
    return Ownership::VerifierOf(std::to_string(i), SecretOf(i));
}

TEST(VerifierCacheTest, FindsOnlyWhatWasRememberedInFixedMemory) {
    VerifierCache cache(64);
    const size_t bytes = cache.Bytes();
    EXPECT_EQ(bytes, 64 * VerifierCache::EntryBytes);
    // Far more players than places: each one remembered last is found, none is ever found with
    // another's verifier, and the memory stays what it was.
    std::set<int> found;
    for (int i = 0; i < 5000; ++i) {
        cache.Remember(std::to_string(i), VerifierOf(i));
        ASSERT_EQ(cache.Find(std::to_string(i)), VerifierOf(i)) << i;
    }
    for (int i = 0; i < 5000; ++i) {
        auto verifier = cache.Find(std::to_string(i));
        if (verifier) {
            ASSERT_EQ(*verifier, VerifierOf(i)) << i;
            found.insert(i);
        }
    }
    EXPECT_LE(found.size(), 64u);
    EXPECT_GE(found.size(), 32u) << "a newcomer takes the older of its two places";
    EXPECT_EQ(cache.Bytes(), bytes);
    // What cannot be an id or a verifier is not kept; a binding once remembered does not change.
    cache.Remember("123456789012345678901", VerifierOf(1));
    EXPECT_FALSE(cache.Find("123456789012345678901"));
    cache.Remember("77", "not a verifier");
    EXPECT_FALSE(cache.Find("77"));
    cache.Remember("4999", VerifierOf(1));
    EXPECT_EQ(cache.Find("4999"), VerifierOf(4999));
    EXPECT_FALSE(cache.Find("5000"));
}

class OwnerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("dh-owners-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        Remove();
    }
    void TearDown() override { Remove(); }
    void Remove() {
        for (const char* end : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path_.string() + end);
        }
    }
    std::unique_ptr<OwnerTable> Open(size_t cacheEntries) {
        std::string error;
        auto table = OwnerTable::Open(path_, error, cacheEntries);
        EXPECT_TRUE(table) << error;
        return table;
    }
    // Until the table has read every binding of its file, it knows nothing of an id never bound.
    static void WaitUntilLoaded(OwnerTable& table) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (table.Known("999999") != std::string() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(table.Known("999999"), std::string());
    }

    std::filesystem::path path_;
};

TEST_F(OwnerTableTest, AnIdKnownOpenWasNeverBoundAndAReopenedFileKnowsItsBindings) {
    constexpr int Bound = 3000;
    {
        auto table = Open(16);
        ASSERT_TRUE(table);
        WaitUntilLoaded(*table);
        for (int i = 0; i < Bound; ++i) {
            ASSERT_EQ(table->Bind(std::to_string(i), VerifierOf(i)), VerifierOf(i));
            // Known at once: the id this upload bound, and the verifier it is bound to.
            ASSERT_EQ(table->Known(std::to_string(i)), VerifierOf(i)) << i;
        }
        // The first binding wins for good.
        EXPECT_EQ(table->Bind("5", VerifierOf(6)), VerifierOf(5));
    }
    // A new process: the cache holds a handful, so nearly every bound id is known from the filter
    // read from the file alone, which may say "ask the file" but never "open".
    auto table = Open(16);
    ASSERT_TRUE(table);
    WaitUntilLoaded(*table);
    int open = 0;
    for (int i = 0; i < Bound; ++i) {
        auto known = table->Known(std::to_string(i));
        ASSERT_NE(known, std::string()) << "bound id " << i << " taken for open";
        EXPECT_EQ(table->Verifier(std::to_string(i)), VerifierOf(i));
    }
    for (int i = Bound; i < 2 * Bound; ++i) {
        EXPECT_EQ(table->Verifier(std::to_string(i)), std::string());
        open += table->Known(std::to_string(i)) == std::string();
    }
    // Of ids never bound, nearly all are told apart without a read.
    EXPECT_GT(open, Bound * 99 / 100);
}

}  // namespace
}  // namespace dh::test
