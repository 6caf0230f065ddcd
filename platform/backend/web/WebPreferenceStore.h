#pragma once
// The preference store in the browser: one localStorage entry per key, so that a write is kept
// as soon as it is made and a tab closed in the middle of play loses at most the write under
// way, never the rest of the save. localStorage lasts across reloads, closed tabs and restarts;
// the page also asks the browser to keep the site's storage when space runs short.
//
// A group of writes is first written whole as one entry (duelhall.group) and only then spread
// over its keys; a tab closed while they are spread finds the entry at the next start and
// finishes the job, and a group whose entry the browser refuses changes nothing stored at all.
//
// The save is read once, when the store is made, and kept in memory, so every read sees the
// last write whether or not the browser took it. A browser may refuse to store (the site's
// storage is full, a private window, storage turned off): then the store says so once in the
// log, stops writing (what is stored stays as it was after the last write the browser took)
// and keeps the run's changes in memory only, which Keeps() tells the game, as the desktop's
// store does for a save it may not write. So it does when the site's storage is cleared while the
// game runs (the player clears the site's data, or another tab clears it): found before each
// write and whenever StillStored() is asked.
#include <map>
#include <string>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

class WebPreferenceStore : public PreferenceStore {
public:
    // Keys live under `prefix` in the origin's localStorage.
    explicit WebPreferenceStore(std::string prefix = "duelhall.pref.");

    int ReadInt(std::string_view key) override;
    void WriteInt(std::string_view key, int value) override;
    std::string ReadString(std::string_view key) override;
    void WriteString(std::string_view key, std::string_view value) override;
    KeyType TypeOf(std::string_view key) override;
    void ClearAll() override;
    std::vector<Entry> All() override;
    Keeping Keeps() const override { return memory_.Keeps(); }
    // False once writes no longer reach the storage: refused, or the storage cleared under the
    // game since it started (the store then stops writing, as for a refused write).
    bool StillStored();

protected:
    void OpenGroup() override;
    void CommitGroup() override;

private:
    // Stores "i" + a decimal int or "s" + the string under the key (or into the open group).
    void Store(std::string_view key, std::string stored);
    // Spreads a group's entry over its keys, then removes the entry; false when the browser
    // refused a write (the entry then stays, to be finished at the next start).
    bool Apply(const std::string& groupEntry);
    void Refused(const std::string& why);
    bool Writing() const { return memory_.Keeps() == Keeping::Saved; }

    std::string prefix_;
    MemoryPreferenceStore memory_;
    bool grouping_ = false;
    bool clearedInGroup_ = false;
    // The group's writes by key, as stored text.
    std::map<std::string, std::string, std::less<>> pending_;
};

}  // namespace dh
