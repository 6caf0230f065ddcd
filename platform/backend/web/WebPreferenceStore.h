#pragma once
// The preference store in the browser: one localStorage entry per key, so that a write is kept
// as soon as it is made and a tab closed in the middle of play loses at most the write under
// way, never the rest of the save. localStorage lasts across reloads, closed tabs and restarts;
// the page also asks the browser to keep the site's storage when space runs short.
//
// A group of writes is first written whole as one entry (duelhall.group) and only then spread
// over its keys; a tab closed while they are spread finds the entry at the next start and
// finishes the job, and a group whose entry the browser refuses changes nothing at all.
#include <map>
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

protected:
    void OpenGroup() override;
    void CommitGroup() override;

private:
    // The stored text, "i" + a decimal int or "s" + the string; false when absent.
    bool Load(std::string_view key, std::string& stored);
    void Store(std::string_view key, std::string stored);
    std::vector<std::string> Names();
    // Spreads a group's entry over its keys, then removes the entry.
    void Apply(const std::string& groupEntry);

    std::string prefix_;
    bool grouping_ = false;
    bool clearedInGroup_ = false;
    // The group's writes by key, as stored text.
    std::map<std::string, std::string, std::less<>> pending_;
};

}  // namespace dh
