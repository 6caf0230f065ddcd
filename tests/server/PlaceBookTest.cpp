// The writer's choice of places among equal scores while the index lags one batch behind.
#include <gtest/gtest.h>

#include "PlaceBook.h"

namespace dh {
namespace {

PlayerRecord Upload(const std::string& id, int32_t score) {
    return PlayerRecord{id, "n" + id, score, 0};
}

TEST(PlaceBookTest, AnEqualScoreKeepsItsPlaceAndAChangedOneTakesTheNext) {
    PlaceBook book(100);
    EXPECT_EQ(book.Place(Upload("a", 5), RankIndex::Stored{5, 7}), 7u) << "re-sent: the stored place";
    EXPECT_EQ(book.Place(Upload("b", 6), RankIndex::Stored{5, 8}), 100u) << "changed: a new place";
    EXPECT_EQ(book.Place(Upload("c", 1), std::nullopt), 101u) << "new player";
    // Later uploads in the same batch see the earlier ones, not the index.
    EXPECT_EQ(book.Place(Upload("b", 6), RankIndex::Stored{5, 8}), 100u);
    EXPECT_EQ(book.Place(Upload("c", 2), std::nullopt), 102u);
    book.Committed();
    EXPECT_EQ(book.NextSequence(), 103u);
}

TEST(PlaceBookTest, TheLastCommittedBatchCountsUntilTheIndexHasIt) {
    PlaceBook book(10);
    EXPECT_EQ(book.Place(Upload("a", 50), RankIndex::Stored{40, 3}), 10u);
    book.Committed();
    // The index still holds the old score of "a": the committed batch is newer.
    EXPECT_EQ(book.Place(Upload("a", 50), RankIndex::Stored{40, 3}), 10u);
    EXPECT_EQ(book.Place(Upload("z", 1), std::nullopt), 11u);
    book.Committed();
    // Now the index holds the first batch; the second one is the newest knowledge of "z".
    EXPECT_EQ(book.Place(Upload("a", 50), RankIndex::Stored{50, 10}), 10u);
    EXPECT_EQ(book.Place(Upload("z", 1), std::nullopt), 11u);
    EXPECT_EQ(book.Place(Upload("a", 40), RankIndex::Stored{50, 10}), 12u);
}

TEST(PlaceBookTest, AFailedBatchLeavesNoTrace) {
    PlaceBook book(20);
    EXPECT_EQ(book.Place(Upload("a", 1), std::nullopt), 20u);
    book.Committed();
    EXPECT_EQ(book.Place(Upload("a", 2), RankIndex::Stored{1, 20}), 21u);
    EXPECT_EQ(book.Place(Upload("b", 2), std::nullopt), 22u);
    book.Failed();
    EXPECT_EQ(book.NextSequence(), 21u) << "the numbers of a failed batch are given out again";
    // "a" is still known by the batch that was committed, not by the one that failed.
    EXPECT_EQ(book.Place(Upload("a", 1), RankIndex::Stored{1, 20}), 20u);
    EXPECT_EQ(book.Place(Upload("b", 2), std::nullopt), 21u);
}

}  // namespace
}  // namespace dh
