#pragma once
// The battle records the game has not sent yet, kept in the save in the order they were fought,
// so that a battle fought offline is still sent, in its place, once the server can be reached.
// Each record gets the next number of the save's sequence (numbers are never reused, so the
// server can tell a record it has from one it lacks); the queue keeps at most kMostKept of them.
// A battle fought while it is full is not kept (and says so in the log): the oldest ones, which
// the server needs first, stay.
#include <optional>
#include <string>

#include "game/common/BattleRecord.h"

namespace dh {

class PreferenceStore;

class BattleRecordQueue {
public:
    // About four hours of battles; a record's text is a few kilobytes at most, so a full queue
    // stays well inside what a browser's local storage allows.
    static constexpr int kMostKept = 300;

    struct Entry {
        int number = 0;
        BattleRecord record;
    };

    explicit BattleRecordQueue(PreferenceStore& store) : store_(store) {}

    // Appends the record with the next number; false (nothing written) when the queue is full.
    // Write it in the same preference group as the battle's rewards, so that the progress and
    // the record of how it was earned are saved together or not at all.
    bool Append(const BattleRecord& record);
    int Count();
    // The oldest record kept, or nothing. A slot that no longer reads as a record (a damaged
    // save) is given up, with a log line, and the next one is looked at.
    std::optional<Entry> Oldest();
    // Once the server has taken the oldest record.
    void RemoveOldest();

private:
    std::string SlotKey(int number) const;
    PreferenceStore& store_;
};

}  // namespace dh
