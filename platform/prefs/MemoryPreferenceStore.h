#pragma once
// A preference store that lives only in memory: the store of tests (standing in for a saved
// store), and the fallback of the game when its save cannot be written, so that a run still
// remembers its own writes; the fallback says what it keeps.
#include <functional>
#include <map>

#include "platform/prefs/PreferenceStore.h"

namespace dh {

class MemoryPreferenceStore : public PreferenceStore {
public:
    explicit MemoryPreferenceStore(Keeping keeping = Keeping::Saved) : keeping_(keeping) {}

    int ReadInt(std::string_view key) override;
    void WriteInt(std::string_view key, int value) override;
    std::string ReadString(std::string_view key) override;
    void WriteString(std::string_view key, std::string_view value) override;
    KeyType TypeOf(std::string_view key) override;
    void ClearAll() override;
    std::vector<Entry> All() override;
    Keeping Keeps() const override { return keeping_; }
    void SetKeeping(Keeping keeping) { keeping_ = keeping; }

private:
    Keeping keeping_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace dh
