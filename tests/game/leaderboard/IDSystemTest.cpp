// The installation's leaderboard id: its form, that it is made once, and that the main menu's
// one-time wipe cannot take it away before the first request.
#include <gtest/gtest.h>

#include <chrono>

#include "game/leaderboard/IDSystem.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/system/UtcClock.h"

namespace dh {
namespace {

using test::LeaderboardTestWorld;

// Holds UtcClock at the given second plus 900 ms for as long as it lives. The 900 ms would expose
// rounding: 1700000000.9 has to give 1700000000. The destructor sets the clock running again,
// whichever instance froze it, so two must not overlap.
struct FrozenClock {
    explicit FrozenClock(std::int64_t seconds) {
        UtcClock::Freeze(UtcClock::TimePoint(std::chrono::seconds(seconds)) + std::chrono::milliseconds(900));
    }
    ~FrozenClock() { UtcClock::Freeze(std::nullopt); }
};

bool AllDigits(const std::string& text) {
    // The search finds nothing in an empty text either, hence the separate check.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(IDSystemTest, AFirstStartStoresTheSecondsFollowedByTheDrawnNumber) {
    FrozenClock clock(1700000000);
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        LeaderboardTestWorld world;
        // Seeded before the scene opens, because the number is drawn while the menu opens.
        world.rt.Rng().Seed(seed);
        world.Open("MainMenu");
        std::string id = world.prefs.ReadString("_id");
        ASSERT_TRUE(AllDigits(id)) << id;
        // Ten digits of seconds and at least three drawn ones, as the smallest draw is 999.
        ASSERT_GE(id.size(), 13u);
        EXPECT_EQ(id.substr(0, 10), "1700000000") << "the fraction of the second is cut off";
        int drawn = std::stoi(id.substr(10));
        EXPECT_GE(drawn, 999);
        EXPECT_LE(drawn, 9998);
        EXPECT_EQ(world.LogCount("Your ID " + IDSystem::ForLog(id)), 1);
        EXPECT_EQ(world.LogCount("Your ID " + id), 0) << "the whole id never reaches the log";
    }
}

TEST(IDSystemTest, TheLogShowsOnlyTheLastFourDigits) {
    // Fourteen characters give ten stars and the last four digits. A text too short to hide
    // anything that way is starred completely.
    EXPECT_EQ(IDSystem::ForLog("17000000001234"), "**********1234");
    EXPECT_EQ(IDSystem::ForLog("123"), "***");
    EXPECT_EQ(IDSystem::ForLog(""), "");
}

TEST(IDSystemTest, TheIdIsDigitsOnlyWithoutSeparatorsOrSigns) {
    EXPECT_EQ(IDSystem::MakeId(1700000000, 999), "1700000000999");
    EXPECT_EQ(IDSystem::MakeId(1700000000, 9998), "17000000009998");
    EXPECT_EQ(IDSystem::MakeId(1000000000, 1000), "10000000001000");
    // Past January 2038 the seconds no longer fit 32 bits; the id must not turn negative.
    EXPECT_EQ(IDSystem::MakeId(2200000000LL, 1234), "22000000001234");
    // Seconds before 1970 count as 0, so no minus sign gets into the id.
    EXPECT_EQ(IDSystem::MakeId(-5, 1234), "01234");
}

TEST(IDSystemTest, LaterStartsKeepTheIdAndLogItAgain) {
    LeaderboardTestWorld world;
    std::string first;
    {
        // The inner scope ends this clock before the later one starts.
        FrozenClock clock(1700000000);
        world.Open("MainMenu");
        first = world.prefs.ReadString("_id");
    }
    FrozenClock later(1800000000);
    world.Open("MainMenu");
    EXPECT_EQ(world.prefs.ReadString("_id"), first);
    EXPECT_EQ(world.LogCount("Your ID " + IDSystem::ForLog(first)), 2);
}

TEST(IDSystemTest, OnAFreshInstallTheIdIsMadeAfterTheWipeAndSentWithTheFirstUpload) {
    LeaderboardTestWorld world;
    // Makes the menu run its one-time wipe while it opens. An id stored before that wipe would be
    // gone by the time the upload reads it.
    world.menuDataStep = true;
    world.Open("MainMenu");
    std::string id = world.prefs.ReadString("_id");
    ASSERT_TRUE(AllDigits(id)) << "the wipe must not remove the new id: '" << id << "'";
    EXPECT_EQ(world.prefs.ReadInt("_allDataClearFlag"), 1);
    ASSERT_EQ(world.http.Sent().size(), 1u);
    EXPECT_EQ(test::LeaderboardRankFields(world.http.Sent()[0].body).at(0).second, id);
}

}  // namespace
}  // namespace dh
