// The players' table alone: what a fold's transactions write is what the next start loads, a
// rolled-back transaction leaves nothing, and the counters say what the table covers.
#include "PlayersTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace dh {
namespace {

namespace fs = std::filesystem;

class PlayersTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dh-table-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<PlayersTable> Open() {
        std::string error;
        auto table = PlayersTable::Open(dir_ / "board.db", error);
        EXPECT_TRUE(table) << error;
        return table;
    }

    fs::path dir_;
};

TEST_F(PlayersTableTest, WhatAFoldCommitsIsWhatTheNextStartLoads) {
    std::string error;
    {
        auto table = Open();
        ASSERT_TRUE(table);
        // 200 rows: more than one multi-row statement, and not a power of two.
        std::vector<PlayerRecord> records;
        std::vector<uint64_t> sequences;
        for (int i = 0; i < 200; ++i) {
            records.push_back(
                {std::to_string(1000 + i), std::string(1, 'p').append(std::to_string(i)), i, i % 7});
            sequences.push_back(static_cast<uint64_t>(i + 1));
        }
        // The same id twice in one write: the later one wins.
        records.push_back({"1000", "renamed", 500, 1});
        sequences.push_back(900);
        ASSERT_TRUE(table->Begin(false, error)) << error;
        ASSERT_TRUE(table->Write(records, sequences, error)) << error;
        ASSERT_TRUE(table->SetCounter(PlayersTable::PingsCounter, 77, error)) << error;
        ASSERT_TRUE(table->Commit(error)) << error;

        // A transaction rolled back leaves nothing behind.
        ASSERT_TRUE(table->Begin(true, error)) << error;
        ASSERT_TRUE(table->Write({{"5", "never", 1, 0}}, {901}, error)) << error;
        ASSERT_TRUE(table->SetCounter(PlayersTable::PingsCounter, 1, error)) << error;
        table->Rollback();
        table->AfterFold();
    }
    auto table = Open();
    ASSERT_TRUE(table);
    RankIndex index;
    size_t skipped = 99;
    uint64_t highest = 0;
    ASSERT_TRUE(table->Load(index, skipped, highest, error)) << error;
    index.FinishLoad();
    EXPECT_EQ(index.Count(), 200u);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(highest, 900u);
    EXPECT_EQ(index.Position("1000"), std::optional<uint64_t>(1)) << "the later upload of 1000 won";
    EXPECT_FALSE(index.Position("5")) << "the rolled-back row";
    uint64_t pings = 0;
    ASSERT_TRUE(table->ReadCounter(PlayersTable::PingsCounter, pings, error)) << error;
    EXPECT_EQ(pings, 77u);
    uint64_t format = 0;
    ASSERT_TRUE(table->ReadCounter(PlayersTable::FormatCounter, format, error)) << error;
    EXPECT_EQ(format, 2u) << "a new table records its format";
}

}  // namespace
}  // namespace dh
