#pragma once
// A preference store that lives only in memory: the store of tests, and the fallback of the game
// when no store file can be kept, so that a run still remembers its own writes.
#include <functional>
#include <map>

#include "platform/prefs/PreferenceStore.h"

namespace dh {

class MemoryPreferenceStore : public PreferenceStore {
public:
    int ReadInt(std::string_view key) override;
    void WriteInt(std::string_view key, int value) override;
    std::string ReadString(std::string_view key) override;
    void WriteString(std::string_view key, std::string_view value) override;
    KeyType TypeOf(std::string_view key) override;
    void ClearAll() override;
    std::vector<Entry> All() override;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace dh
