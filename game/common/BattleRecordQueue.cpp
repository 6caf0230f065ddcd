/*
 * Keeps a ring of event texts in the preference store, described by two stored numbers: the first
 * one waiting and the next one to give out. The waiting events are the half-open range between
 * them; both numbers keep growing while the slot names repeat. Nothing is cached in the object, so
 * the range is read from the store whenever it is needed. A sender takes Oldest and calls
 * RemoveOldest once that event is dealt with.
 */
#include "game/common/BattleRecordQueue.h"

#include <limits>

#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

std::string BattleRecordQueue::SlotKey(int number) const {
    // With kMostKept at 300, numbers 299, 300 and 301 go to slots 299, 0 and 1. At most 300
    // numbers wait at once, so no two of them share a slot.
    return saved::kBattleRecordSlotPrefix + std::to_string(number % kMostKept);
}

int BattleRecordQueue::Count() {
    int first = store_.ReadInt(saved::kBattleRecordFirst);
    int next = store_.ReadInt(saved::kBattleRecordNext);
    // A save edited by hand may hold anything: a queue that makes no sense is taken as empty.
    if (first < 0 || next < first || next - first > kMostKept)
        return 0;
    return next - first;
}

bool BattleRecordQueue::Append(const ProgressEvent& event) {
    PreferenceGroup together(store_);
    int next = store_.ReadInt(saved::kBattleRecordNext);
    if (Count() >= kMostKept || next == std::numeric_limits<int>::max()) {
        Log::Write("The progress event " + std::to_string(event.number) +
                   " is not kept: " + std::to_string(kMostKept) + " events wait to be sent already");
        return false;
    }
    if (next < 0)
        next = 0;
    // An empty queue (or one that made no sense) starts at the event about to be kept.
    if (Count() == 0)
        store_.WriteInt(saved::kBattleRecordFirst, next);
    store_.WriteString(SlotKey(next), ProgressEventText(event));
    store_.WriteInt(saved::kBattleRecordNext, next + 1);
    return true;
}

std::optional<BattleRecordQueue::Entry> BattleRecordQueue::Oldest() {
    while (Count() > 0) {
        int first = store_.ReadInt(saved::kBattleRecordFirst);
        std::string text = store_.ReadString(SlotKey(first));
        if (std::optional<ProgressEvent> event = ParseProgressEvent(text))
            return Entry{first, std::move(*event), std::move(text)};
        Log::Write("The progress event in slot " + std::to_string(first) +
                   " of the save is damaged and is given up");
        // Shortens the range by one, so the loop ends even when every slot is damaged.
        RemoveOldest();
    }
    return std::nullopt;
}

void BattleRecordQueue::RemoveOldest() {
    if (Count() == 0)
        return;
    int first = store_.ReadInt(saved::kBattleRecordFirst);
    PreferenceGroup together(store_);
    store_.WriteString(SlotKey(first), "");
    store_.WriteInt(saved::kBattleRecordFirst, first + 1);
}

}  // namespace dh
