/*
 * Keeps typed values in a sorted map whose entries carry their own copy of the key, so a listing
 * can hand out entries as they are. Reads check the stored type as well as the key and fall back
 * to 0 or an empty string without adding anything to the map.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {

int MemoryPreferenceStore::ReadInt(std::string_view key) {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.type == KeyType::Int ? it->second.intValue : 0;
}

void MemoryPreferenceStore::WriteInt(std::string_view key, int value) {
    // Replaces the whole entry, so a key that held a string loses its text and becomes an int.
    entries_.insert_or_assign(std::string(key), Entry{std::string(key), KeyType::Int, value, {}});
}

std::string MemoryPreferenceStore::ReadString(std::string_view key) {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.type == KeyType::String ? it->second.stringValue
                                                                      : std::string();
}

void MemoryPreferenceStore::WriteString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key),
                              Entry{std::string(key), KeyType::String, 0, std::string(value)});
}

PreferenceStore::KeyType MemoryPreferenceStore::TypeOf(std::string_view key) {
    auto it = entries_.find(key);
    return it == entries_.end() ? KeyType::Absent : it->second.type;
}

void MemoryPreferenceStore::ClearAll() {
    entries_.clear();
}

std::vector<PreferenceStore::Entry> MemoryPreferenceStore::All() {
    std::vector<Entry> all;
    all.reserve(entries_.size());
    // The map iterates in byte order of its keys, which gives the sorted result without a sort.
    for (const auto& [key, entry] : entries_)
        all.push_back(entry);
    return all;
}

}  // namespace dh
