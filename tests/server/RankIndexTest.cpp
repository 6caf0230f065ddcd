// The order-statistic index against a plain sorted model, over random uploads that move players
// up and down, re-send equal scores and pile many players on few scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "RankIndex.h"

namespace dh {
namespace {

struct ModelEntry {
    PlayerRecord record;
    uint64_t sequence;
};

std::vector<ModelEntry> Sorted(const std::map<std::string, ModelEntry>& model) {
    std::vector<ModelEntry> entries;
    for (const auto& [id, entry] : model) {
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const ModelEntry& a, const ModelEntry& b) {
        if (a.record.score != b.record.score)
            return a.record.score > b.record.score;
        return a.sequence < b.sequence;
    });
    return entries;
}

TEST(RankIndexTest, MatchesASortedModelUnderRandomUploads) {
    std::mt19937 random(7);
    RankIndex index;
    std::map<std::string, ModelEntry> model;
    uint64_t sequence = 1;
    for (int step = 0; step < 4000; ++step) {
        PlayerRecord record;
        record.id = std::to_string(random() % 600);
        record.username = "n";
        record.username += std::to_string(step);
        // Few distinct scores, so that most comparisons are ties broken by the sequence.
        record.score = static_cast<int32_t>(random() % 40) * (random() % 50 == 0 ? 50000000 : 1);
        record.profileImageNumber = static_cast<int>(random() % 256);
        // Now and then the same score again, with a new name or avatar: as the store does, it
        // keeps its sequence number and so its place.
        auto known = model.find(record.id);
        if (known != model.end() && random() % 5 == 0) {
            record.score = known->second.record.score;
        }
        uint64_t assigned = known != model.end() && known->second.record.score == record.score
                                ? known->second.sequence
                                : sequence++;
        // The store's apply thread walks the upload's paths first, outside the readers' hold.
        index.Warm(record.id, record.score, assigned);
        index.Upsert(record, assigned);
        model[record.id] = ModelEntry{record, assigned};

        if (step % 250 == 0 || step == 3999) {
            ASSERT_TRUE(index.Valid()) << "at step " << step;
            auto sorted = Sorted(model);
            ASSERT_EQ(index.Count(), sorted.size());
            auto top = index.Top(sorted.size() + 5);
            ASSERT_EQ(top.size(), sorted.size());
            for (size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(top[i].record, sorted[i].record) << "row " << i;
                auto higher = std::count_if(sorted.begin(), sorted.end(), [&](const ModelEntry& e) {
                    return e.record.score > sorted[i].record.score;
                });
                ASSERT_EQ(top[i].position, static_cast<uint64_t>(higher) + 1);
                ASSERT_EQ(index.Position(sorted[i].record.id), static_cast<uint64_t>(higher) + 1);
            }
            EXPECT_EQ(index.Top(3).size(), std::min<size_t>(3, sorted.size()));
        }
    }
    EXPECT_FALSE(index.Position("999999"));
    EXPECT_FALSE(index.Find("999999"));
    EXPECT_EQ(index.Record("5")->username, model["5"].record.username);
}

TEST(RankIndexTest, IdsThatLookAlikeStayApart) {
    RankIndex index;
    index.Upsert({"7", "seven", 10, 0}, 1);
    index.Upsert({"007", "double-o", 20, 0}, 2);
    index.Upsert({"70", "seventy", 30, 0}, 3);
    index.Upsert({"12345678901234567890", "long", 5, 0}, 4);
    EXPECT_EQ(index.Count(), 4u);
    EXPECT_EQ(index.Position("7"), 3u);
    EXPECT_EQ(index.Position("007"), 2u);
    EXPECT_EQ(index.Position("12345678901234567890"), 4u);
    EXPECT_EQ(index.Record("007")->username, "double-o");
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

TEST(RankIndexTest, LoadingInAnyOrderBuildsTheSameBoard) {
    std::mt19937 random(11);
    std::vector<std::pair<PlayerRecord, uint64_t>> rows;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "n";
        name += std::to_string(i);
        rows.push_back({PlayerRecord{std::to_string(i), name, static_cast<int32_t>(random() % 50),
                                     static_cast<int>(random() % 9)},
                        static_cast<uint64_t>(random() % 100000) * 4096 + i});  // unique, as in a store
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.first.score != b.first.score)
            return a.first.score > b.first.score;
        return a.second < b.second;
    });
    RankIndex loaded;
    RankIndex upserted;
    for (const auto& [record, sequence] : rows) {
        upserted.Upsert(record, sequence);
    }
    // A store hands rows over in its own order (by id), not in board order.
    std::shuffle(rows.begin(), rows.end(), random);
    for (const auto& [record, sequence] : rows) {
        loaded.Load(record, sequence);
    }
    loaded.FinishLoad();
    ASSERT_TRUE(loaded.Valid());
    auto expected = upserted.Top(rows.size());
    auto actual = loaded.Top(rows.size());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].record, expected[i].record);
        ASSERT_EQ(actual[i].position, expected[i].position);
    }
    EXPECT_EQ(loaded.Position("17"), upserted.Position("17"));

    // An id loaded twice (a hand-edited file) keeps the later row; uploads after the load are
    // ranked among the loaded rows.
    RankIndex mixed;
    mixed.Load({"1", "a", 10, 0}, 1);
    mixed.Load({"2", "b", 30, 0}, 2);
    mixed.Load({"1", "a again", 5, 0}, 3);
    mixed.FinishLoad();
    ASSERT_TRUE(mixed.Valid());
    EXPECT_EQ(mixed.Count(), 2u);
    EXPECT_EQ(mixed.Top(5)[0].record.id, "2");
    EXPECT_EQ(mixed.Top(5)[1].record.username, "a again");
    mixed.Upsert({"3", "c", 20, 0}, 4);
    mixed.Load({"1", "a, a much longer name than before", 25, 7}, 5);
    ASSERT_TRUE(mixed.Valid());
    EXPECT_EQ(mixed.Position("1"), 2u);
    EXPECT_EQ(mixed.Position("3"), 3u);
    EXPECT_EQ(*mixed.Record("1"), (PlayerRecord{"1", "a, a much longer name than before", 25, 7}));
}

// Ids and names live in a chunked byte arena: entries that end exactly at a chunk's end, names
// that outgrow their room and move, and lookups across many chunks must all keep every record.
TEST(RankIndexTest, RecordsStayIntactAcrossManyNameChunks) {
    RankIndex index;
    auto nameOf = [](size_t i, size_t extra) { return std::string(1 + (i * 7 + extra) % 60, 'a' + i % 26); };
    const size_t players = 150000;  // several arena chunks of names
    for (size_t i = 0; i < players; ++i) {
        index.Upsert({std::to_string(i * 31), nameOf(i, 0), static_cast<int32_t>(i % 1000), 1}, i + 1);
    }
    for (size_t i = 0; i < players; i += 3) {  // longer names move, shorter ones stay
        index.Upsert({std::to_string(i * 31), nameOf(i, i % 2 ? 40 : 1), static_cast<int32_t>(i % 999), 2},
                     players + i + 1);
    }
    ASSERT_TRUE(index.Valid());
    for (size_t i = 0; i < players; ++i) {
        auto record = index.Record(std::to_string(i * 31));
        ASSERT_TRUE(record) << i;
        bool moved = i % 3 == 0;
        ASSERT_EQ(record->username, nameOf(i, moved ? (i % 2 ? 40 : 1) : 0)) << i;
        ASSERT_EQ(record->profileImageNumber, moved ? 2 : 1) << i;
    }
    EXPECT_FALSE(index.Record("1"));
}

// A board big enough that loading sorts and hashes on several threads, with repeated ids, must come
// out as the same board as one built by single uploads.
TEST(RankIndexTest, ABigLoadSortedOnSeveralThreadsMatchesTheModel) {
    std::mt19937 random(3);
    const size_t rows = 700000;
    std::vector<std::pair<PlayerRecord, uint64_t>> loaded;
    loaded.reserve(rows);
    for (size_t i = 0; i < rows; ++i) {
        // One row in 50 repeats an earlier id: the later row is the one kept.
        size_t id = i % 50 == 49 ? random() % i : i;
        loaded.push_back({PlayerRecord{std::to_string(id * 7 + 1), "p", static_cast<int32_t>(random() % 5000),
                                       static_cast<int>(i % 200)},
                          i + 1});
    }
    std::map<std::string, ModelEntry> model;
    for (const auto& [record, sequence] : loaded) {
        model[record.id] = ModelEntry{record, sequence};
    }
    auto sorted = Sorted(model);
    // Row by row, and packed in blocks as the store's reading threads hand them over.
    for (bool inBlocks : {false, true}) {
        SCOPED_TRACE(inBlocks ? "in blocks" : "row by row");
        RankIndex index;
        RankIndex::LoadBlock block(1000);
        for (const auto& [record, sequence] : loaded) {
            if (!inBlocks) {
                index.Load(record, sequence);
                continue;
            }
            ASSERT_TRUE(block.Add(record.id, record.username, record.score,
                                  static_cast<uint8_t>(record.profileImageNumber), sequence));
            if (block.Full()) {
                index.Load(block);
                block.Clear();
            }
        }
        index.Load(block);
        index.FinishLoad();
        ASSERT_EQ(index.Count(), sorted.size());
        ASSERT_TRUE(index.Valid());
        auto top = index.Top(sorted.size());
        ASSERT_EQ(top.size(), sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(top[i].record, sorted[i].record) << "row " << i;
        }
    }
}

// A load block takes what the index can hold, no more than it has room for, and reports itself
// full before a long name could make it grow.
TEST(RankIndexTest, ALoadBlockRefusesWhatTheIndexCannotHoldAndFillsUpByRecordsOrBytes) {
    RankIndex::LoadBlock block(100);
    EXPECT_FALSE(block.Add("", "empty id", 1, 0, 1));
    EXPECT_FALSE(block.Add(std::string(21, '7'), "id too long", 1, 0, 1));
    EXPECT_FALSE(block.Add("5", "sequence past its range", 1, 0, uint64_t{1} << 48));
    EXPECT_EQ(block.Count(), 0u);
    size_t added = 0;
    while (!block.Full()) {
        ASSERT_TRUE(block.Add("x" + std::to_string(added), std::string(300, 'n'), 1, 0, added + 1));
        ++added;
    }
    EXPECT_LT(added, 100u) << "long names fill the block before its record count";
    EXPECT_FALSE(block.Add("one more", "n", 1, 0, 999));
    RankIndex index;
    index.Load(block);
    index.FinishLoad();
    ASSERT_EQ(index.Count(), added);
    EXPECT_EQ(index.Record("x0")->username, std::string(255, 'n')) << "names are kept to 255 bytes";
    block.Clear();
    for (size_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(block.Add(std::to_string(i), "n", 1, 0, i + 1));
    }
    EXPECT_TRUE(block.Full());
    EXPECT_THROW(index.Load(block), std::logic_error) << "blocks load only into an index being loaded";
}

// Growing the id table a share at a time, with uploads in between, must find every id the way a
// table grown at once does, including when the growth is cut short by a big batch.
TEST(RankIndexTest, TheIdTableGrowsStepByStepWithoutLosingIds) {
    std::mt19937 random(5);
    RankIndex index;
    uint64_t sequence = 1;
    size_t installed = 0;
    for (int round = 0; round < 400; ++round) {
        // Mostly small batches, now and then one big enough to outrun the paced growth.
        size_t batch = round % 97 == 96 ? 20000 : 1 + random() % 300;
        for (size_t i = 0; i < batch; ++i) {
            // Re-uploads of known ids as well as new ones.
            std::string id = std::to_string(random() % (index.Count() + 200) + 1);
            index.Upsert({id, "n", static_cast<int32_t>(random() % 1000), 0}, sequence++);
        }
        if (index.GrowTableStep(batch)) {
            auto old = index.InstallGrownTable();
            EXPECT_FALSE(old.empty());
            ++installed;
        }
        if (round % 50 == 0 || round == 399) {
            ASSERT_TRUE(index.Valid()) << "round " << round;
        }
    }
    EXPECT_GE(installed, 3u) << "the table grew step by step more than once";
    EXPECT_TRUE(index.InstallGrownTable().empty()) << "nothing to install twice";
    for (uint32_t i = 1; i <= 1000; ++i) {
        auto found = index.Find(std::to_string(i));
        ASSERT_TRUE(found) << i;
    }
    EXPECT_FALSE(index.Find("0"));
}

}  // namespace
}  // namespace dh
