#include <gtest/gtest.h>

#include <string>

#include "game/common/BattleRecordQueue.h"
#include "game/common/SavedData.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
namespace {

ProgressEvent Numbered(std::uint64_t number) {
    ProgressEvent e;
    e.number = number + 1;
    e.fought = 1799999999;
    e.level = 2;
    BattleRecord& r = e.battle;
    r.contentVersion = "0123456789abcdef";
    r.seed = number;
    r.playerKey = "char42_player";
    r.enemyKey = "char01_enemy";
    r.inputs = {{0, 0, true}, {40, 1, false}};
    r.result = {BattleResult::Outcome::Won, 600, 10, 0, 9};
    return e;
}

// Events leave in the order they came, with slot numbers that go on across removals and reuse
// of the slots; a full queue keeps its oldest and refuses the newest, with nothing written.
TEST(BattleRecordQueueTest, KeepsEventsInOrderUpToItsSize) {
    MemoryPreferenceStore store;
    BattleRecordQueue queue(store);
    EXPECT_FALSE(queue.Oldest().has_value());
    for (int i = 0; i < BattleRecordQueue::kMostKept; ++i)
        ASSERT_TRUE(queue.Append(Numbered(std::uint64_t(i))));
    EXPECT_EQ(queue.Count(), BattleRecordQueue::kMostKept);
    const auto before = store.All();
    EXPECT_FALSE(queue.Append(Numbered(999)));
    EXPECT_EQ(store.All().size(), before.size());
    EXPECT_EQ(queue.Oldest()->event, Numbered(0));
    EXPECT_EQ(queue.Oldest()->text, ProgressEventText(Numbered(0)));

    for (int i = 0; i < 3; ++i) {
        std::optional<BattleRecordQueue::Entry> oldest = queue.Oldest();
        ASSERT_TRUE(oldest.has_value());
        EXPECT_EQ(oldest->number, i);
        EXPECT_EQ(oldest->event.battle.seed, std::uint64_t(i));
        queue.RemoveOldest();
    }
    ASSERT_TRUE(queue.Append(Numbered(1000)));  // into the slot event 0 had
    EXPECT_EQ(queue.Count(), BattleRecordQueue::kMostKept - 2);
    BattleRecordQueue again(store);  // as the next run reads the save
    EXPECT_EQ(again.Oldest()->number, 3);
    while (again.Count() > 1)
        again.RemoveOldest();
    EXPECT_EQ(again.Oldest()->number, BattleRecordQueue::kMostKept);  // the refused one took no number
    EXPECT_EQ(again.Oldest()->event.battle.seed, 1000u);
}

// A save damaged or edited by hand neither stops the queue nor hands out a broken event.
TEST(BattleRecordQueueTest, ADamagedSaveIsSkippedOrStartedAfresh) {
    MemoryPreferenceStore store;
    BattleRecordQueue queue(store);
    ASSERT_TRUE(queue.Append(Numbered(1)));
    ASSERT_TRUE(queue.Append(Numbered(2)));
    store.WriteString(std::string(saved::kBattleRecordSlotPrefix) + "0", "battle 2\nnot an event\n");
    std::optional<BattleRecordQueue::Entry> oldest = queue.Oldest();
    ASSERT_TRUE(oldest.has_value());
    EXPECT_EQ(oldest->number, 1);
    EXPECT_EQ(queue.Count(), 1);

    struct Case {
        int first, next;
    } insane[] = {{5, 2}, {-4, 3}, {0, 100000}};
    for (const Case& c : insane) {
        store.WriteInt(saved::kBattleRecordFirst, c.first);
        store.WriteInt(saved::kBattleRecordNext, c.next);
        EXPECT_EQ(queue.Count(), 0) << c.first << " " << c.next;
        EXPECT_FALSE(queue.Oldest().has_value());
        ASSERT_TRUE(queue.Append(Numbered(7)));
        EXPECT_EQ(queue.Count(), 1);
        EXPECT_EQ(queue.Oldest()->event.battle.seed, 7u);
    }
}

}  // namespace
}  // namespace dh
