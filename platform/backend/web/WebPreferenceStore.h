#pragma once
// The preference store in the browser: one localStorage entry per key, so that a write is kept
// as soon as it is made and a tab closed in the middle of play loses at most the write under
// way, never the rest of the save. localStorage lasts across reloads, closed tabs and restarts;
// the page also asks the browser to keep the site's storage when space runs short.
//
// The save is read once, when the store is made, and kept in memory, so every read sees the
// last write whether or not the browser took it. A browser may refuse to store (the site's
// storage is full, a private window, storage turned off): then the store says so once in the
// log, stops writing (what is stored stays as it was at the last write the browser took) and
// keeps the run's changes in memory only, which Keeps() tells the game, as the desktop's store
// does for a save it may not write.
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

private:
    // Stores "i" + a decimal int or "s" + the string under the key; false once refused.
    void Store(std::string_view key, const std::string& stored);
    void Refused(const std::string& why);
    std::string prefix_;
    MemoryPreferenceStore memory_;
};

}  // namespace dh
