#pragma once
// The preference store in the browser: one localStorage entry per key, so that a write is kept
// as soon as it is made and a tab closed in the middle of play loses at most the write under
// way, never the rest of the save. localStorage lasts across reloads, closed tabs and restarts;
// the page also asks the browser to keep the site's storage when space runs short.
#include <string>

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

private:
    // The stored text, "i" + a decimal int or "s" + the string; false when absent.
    bool Load(std::string_view key, std::string& stored);
    std::string prefix_;
};

}  // namespace dh
