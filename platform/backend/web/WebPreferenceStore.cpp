#include "platform/backend/web/WebPreferenceStore.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

namespace dh {

namespace {

// Strings cross as UTF-8 with explicit lengths: a value may hold any byte but NUL.
// clang-format off
EM_JS(char*, dh_storage_get, (const char* name, int nameLength), {
    var key = UTF8ToString(name, nameLength);
    var v = null;
    try { v = window.localStorage.getItem(key); } catch (e) { v = null; }
    if (v === null) return 0;
    var size = lengthBytesUTF8(v) + 1;
    var out = _malloc(size);
    stringToUTF8(v, out, size);
    return out;
});
// clang-format on

// clang-format off
EM_JS(int, dh_storage_set, (const char* name, int nameLength, const char* value, int valueLength), {
    try {
        window.localStorage.setItem(UTF8ToString(name, nameLength), UTF8ToString(value, valueLength));
        return 1;
    } catch (e) {
        console.error("duelhall: the save could not be written: " + e);
        return 0;
    }
});
// clang-format on

// Every stored name under the prefix, joined by NUL, ending in a double NUL.
// clang-format off
EM_JS(char*, dh_storage_names, (const char* prefix, int prefixLength), {
    var p = UTF8ToString(prefix, prefixLength);
    var names = [];
    try {
        for (var i = 0; i < window.localStorage.length; ++i) {
            var k = window.localStorage.key(i);
            if (k !== null && k.startsWith(p)) names.push(k.substring(p.length));
        }
    } catch (e) {}
    var size = 1;
    for (var j = 0; j < names.length; ++j) size += lengthBytesUTF8(names[j]) + 1;
    var out = _malloc(size);
    var at = out;
    for (var n = 0; n < names.length; ++n) {
        stringToUTF8(names[n], at, size - (at - out));
        at += lengthBytesUTF8(names[n]) + 1;
    }
    HEAPU8[at] = 0;
    return out;
});
// clang-format on

// clang-format off
EM_JS(void, dh_storage_remove, (const char* name, int nameLength), {
    try { window.localStorage.removeItem(UTF8ToString(name, nameLength)); } catch (e) {}
});
// clang-format on

// Outside the prefix, so that it is never taken for a key.
constexpr std::string_view kGroupEntry = "duelhall.group";

std::string Get(std::string_view name, bool& found) {
    char* v = dh_storage_get(name.data(), int(name.size()));
    found = v != nullptr;
    if (!v)
        return "";
    std::string text = v;
    std::free(v);
    return text;
}

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string prefix) : prefix_(std::move(prefix)) {
    bool found = false;
    std::string unfinished = Get(kGroupEntry, found);
    if (found)
        Apply(unfinished);
}

void WebPreferenceStore::Apply(const std::string& groupEntry) {
    nlohmann::json group = nlohmann::json::parse(groupEntry, nullptr, false);
    if (group.is_object()) {
        if (group.value("clear", false)) {
            for (const std::string& key : Names()) {
                std::string name = prefix_ + key;
                dh_storage_remove(name.data(), int(name.size()));
            }
        }
        if (auto set = group.find("set"); set != group.end() && set->is_object()) {
            for (const auto& [key, value] : set->items()) {
                if (!value.is_string())
                    continue;
                std::string name = prefix_ + key;
                std::string stored = value.get<std::string>();
                dh_storage_set(name.data(), int(name.size()), stored.data(), int(stored.size()));
            }
        }
    }
    dh_storage_remove(kGroupEntry.data(), int(kGroupEntry.size()));
}

void WebPreferenceStore::OpenGroup() {
    grouping_ = true;
    clearedInGroup_ = false;
    pending_.clear();
}

void WebPreferenceStore::CommitGroup() {
    grouping_ = false;
    nlohmann::json set = nlohmann::json::object();
    for (const auto& [key, stored] : pending_)
        set[key] = stored;
    std::string entry = nlohmann::json{{"clear", clearedInGroup_}, {"set", set}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    bool clear = clearedInGroup_;
    pending_.clear();
    clearedInGroup_ = false;
    if (set.empty() && !clear)
        return;
    // Refused (storage full): nothing of the group is kept, and later reads say so.
    if (!dh_storage_set(kGroupEntry.data(), int(kGroupEntry.size()), entry.data(), int(entry.size())))
        return;
    Apply(entry);
}

void WebPreferenceStore::Store(std::string_view key, std::string stored) {
    if (grouping_) {
        pending_.insert_or_assign(std::string(key), std::move(stored));
        return;
    }
    std::string name = prefix_ + std::string(key);
    dh_storage_set(name.data(), int(name.size()), stored.data(), int(stored.size()));
}

bool WebPreferenceStore::Load(std::string_view key, std::string& stored) {
    if (grouping_) {
        if (auto it = pending_.find(key); it != pending_.end()) {
            stored = it->second;
            return true;
        }
        if (clearedInGroup_)
            return false;
    }
    std::string name = prefix_ + std::string(key);
    char* v = dh_storage_get(name.data(), int(name.size()));
    if (!v)
        return false;
    stored = v;
    std::free(v);
    return !stored.empty() && (stored[0] == 'i' || stored[0] == 's');
}

int WebPreferenceStore::ReadInt(std::string_view key) {
    std::string stored;
    if (!Load(key, stored) || stored[0] != 'i')
        return 0;
    int value = 0;
    std::from_chars(stored.data() + 1, stored.data() + stored.size(), value);
    return value;
}

void WebPreferenceStore::WriteInt(std::string_view key, int value) {
    Store(key, "i" + std::to_string(value));
}

std::string WebPreferenceStore::ReadString(std::string_view key) {
    std::string stored;
    if (!Load(key, stored) || stored[0] != 's')
        return "";
    return stored.substr(1);
}

void WebPreferenceStore::WriteString(std::string_view key, std::string_view value) {
    Store(key, "s" + std::string(value));
}

PreferenceStore::KeyType WebPreferenceStore::TypeOf(std::string_view key) {
    std::string stored;
    if (!Load(key, stored))
        return KeyType::Absent;
    return stored[0] == 'i' ? KeyType::Int : KeyType::String;
}

std::vector<std::string> WebPreferenceStore::Names() {
    std::set<std::string> names;
    if (!(grouping_ && clearedInGroup_)) {
        char* list = dh_storage_names(prefix_.data(), int(prefix_.size()));
        for (const char* at = list; *at; at += std::char_traits<char>::length(at) + 1)
            names.emplace(at);
        std::free(list);
    }
    if (grouping_) {
        for (const auto& [key, stored] : pending_)
            names.insert(key);
    }
    return {names.begin(), names.end()};
}

void WebPreferenceStore::ClearAll() {
    if (grouping_) {
        pending_.clear();
        clearedInGroup_ = true;
        return;
    }
    for (const std::string& key : Names()) {
        std::string name = prefix_ + key;
        dh_storage_remove(name.data(), int(name.size()));
    }
}

std::vector<PreferenceStore::Entry> WebPreferenceStore::All() {
    std::vector<Entry> all;
    for (const std::string& key : Names()) {
        std::string stored;
        if (!Load(key, stored))
            continue;
        Entry e{key, stored[0] == 'i' ? KeyType::Int : KeyType::String, 0, ""};
        if (e.type == KeyType::Int)
            std::from_chars(stored.data() + 1, stored.data() + stored.size(), e.intValue);
        else
            e.stringValue = stored.substr(1);
        all.push_back(std::move(e));
    }
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return all;
}

}  // namespace dh
