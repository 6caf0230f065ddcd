#pragma once
// The progress events (battles fought, cases opened: ProgressEvent.h) the game has not sent
// yet, kept in the save in the order of their numbers, so that what was earned offline is still
// sent, in its place, once the server can be reached. Each slot of the ring gets the next number
// of the queue's own sequence; the queue keeps at most kMostKept events. An event that comes
// while it is full is not kept (and says so in the log): the oldest ones, which the server needs
// first, stay.
#include <optional>
#include <string>

#include "game/common/ProgressEvent.h"

namespace dh {

class PreferenceStore;

class BattleRecordQueue {
public:
    // About four hours of battles; an event's text is a few kilobytes at most, so a full queue
    // stays well inside what a browser's local storage allows.
    static constexpr int kMostKept = 300;

    struct Entry {
        int number = 0;  // the slot's place in the queue's sequence (not the event's number)
        ProgressEvent event;
        std::string text;  // the event's text as it is sent
    };

    explicit BattleRecordQueue(PreferenceStore& store) : store_(store) {}

    // Appends the event in the next slot; false (nothing written) when the queue is full. Write
    // it in the same preference group as the progress it made (a battle's rewards, a case's
    // card), so that the progress and the event of how it was earned are saved together or not
    // at all.
    bool Append(const ProgressEvent& event);
    int Count();
    // The oldest event kept, or nothing. A slot that no longer reads as an event (a damaged save)
    // is given up, with a log line, and the next one is looked at.
    std::optional<Entry> Oldest();
    // Once the server has answered for the oldest event.
    void RemoveOldest();

private:
    std::string SlotKey(int number) const;
    PreferenceStore& store_;
};

}  // namespace dh
