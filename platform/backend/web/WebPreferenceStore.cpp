#include "platform/backend/web/WebPreferenceStore.h"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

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

// Null when stored, else the browser's reason, as text allocated here.
// clang-format off
EM_JS(char*, dh_storage_set, (const char* name, int nameLength, const char* value, int valueLength), {
    var why = null;
    try {
        window.localStorage.setItem(UTF8ToString(name, nameLength), UTF8ToString(value, valueLength));
    } catch (e) {
        why = String((e && e.name) || e);
    }
    if (why === null) return 0;
    var size = lengthBytesUTF8(why) + 1;
    var out = _malloc(size);
    stringToUTF8(why, out, size);
    return out;
});
// clang-format on

// Every stored entry under the prefix as name NUL value NUL ..., ending in a double NUL; null
// when the storage cannot be read at all (turned off, or no localStorage).
// clang-format off
EM_JS(char*, dh_storage_all, (const char* prefix, int prefixLength), {
    var p = UTF8ToString(prefix, prefixLength);
    var items = [];
    try {
        var storage = window.localStorage;
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            if (k === null || !k.startsWith(p)) continue;
            var v = storage.getItem(k);
            if (v !== null && v.indexOf(String.fromCharCode(0)) < 0) items.push(k.substring(p.length), v);
        }
    } catch (e) {
        return 0;
    }
    var size = 2;
    for (var j = 0; j < items.length; ++j) size += lengthBytesUTF8(items[j]) + 1;
    var out = _malloc(size);
    var at = out;
    for (var n = 0; n < items.length; ++n) {
        stringToUTF8(items[n], at, size - (at - out));
        at += lengthBytesUTF8(items[n]) + 1;
    }
    HEAPU8[at] = 0;
    HEAPU8[at + 1] = 0;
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
// Stored while the save is, outside the prefix (a reset of the progress keeps it): when it is gone,
// the site's storage was cleared under the running game (site data cleared, or another tab).
constexpr std::string_view kKeptEntry = "duelhall.kept";

// Whether the storage was cleared since dh_storage_watch: the entry gone, or another tab's
// clear() seen (a tab started since may have stored the entry again).
// clang-format off
EM_JS(int, dh_storage_cleared, (const char* name, int nameLength), {
    var key = UTF8ToString(name, nameLength);
    if (Module.dhStorageCleared) return 1;
    try { return window.localStorage.getItem(key) === null ? 1 : 0; } catch (e) { return 1; }
});
// clang-format on

// clang-format off
EM_JS(void, dh_storage_watch, (const char* name, int nameLength), {
    var key = UTF8ToString(name, nameLength);
    Module.dhStorageCleared = false;
    window.addEventListener("storage", function (e) {
        if (e.storageArea === window.localStorage && (e.key === null || (e.key === key && e.newValue === null)))
            Module.dhStorageCleared = true;
    });
});
// clang-format on

std::string TakeText(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// "" when stored, else why not.
std::string Set(std::string_view name, std::string_view value) {
    return TakeText(dh_storage_set(name.data(), int(name.size()), value.data(), int(value.size())));
}

// The stored entries under the prefix, by key; false when the storage cannot be read.
bool ReadAll(const std::string& prefix, std::map<std::string, std::string>& out) {
    char* all = dh_storage_all(prefix.data(), int(prefix.size()));
    if (!all)
        return false;
    for (const char* at = all; *at;) {
        std::string key = at;
        at += key.size() + 1;
        std::string stored = at;
        at += stored.size() + 1;
        out.emplace(std::move(key), std::move(stored));
    }
    std::free(all);
    return true;
}

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string prefix) : prefix_(std::move(prefix)) {
    char* unfinished = dh_storage_get(kGroupEntry.data(), int(kGroupEntry.size()));
    if (unfinished)
        Apply(TakeText(unfinished));
    std::map<std::string, std::string> stored;
    if (!ReadAll(prefix_, stored)) {
        memory_.SetKeeping(Keeping::MemoryOnly);
        Log::Write(
            "prefs: the browser's storage cannot be read; nothing is saved, settings are kept in memory "
            "for this run only");
        return;
    }
    for (const auto& [key, text] : stored) {
        if (!text.empty() && text[0] == 'i') {
            int value = 0;
            std::from_chars(text.data() + 1, text.data() + text.size(), value);
            memory_.WriteInt(key, value);
        } else if (!text.empty() && text[0] == 's') {
            memory_.WriteString(key, std::string_view(text).substr(1));
        }
    }
    // A storage that is full already (or refuses every write, as some private windows do) is
    // found now, before the player plays a run that cannot be kept.
    std::string probe = prefix_ + ".probe";
    std::string why = Set(probe, "");
    dh_storage_remove(probe.data(), int(probe.size()));
    if (!why.empty()) {
        Refused(why);
        return;
    }
    if (why = Set(kKeptEntry, "1"); !why.empty()) {
        Refused(why);
        return;
    }
    dh_storage_watch(kKeptEntry.data(), int(kKeptEntry.size()));
}

bool WebPreferenceStore::StillStored() {
    if (!Writing())
        return false;
    if (!dh_storage_cleared(kKeptEntry.data(), int(kKeptEntry.size())))
        return true;
    // What the storage holds now is not this save: writing on would store a part of it as if it
    // were whole. The run goes on from memory, and says that nothing is saved.
    memory_.SetKeeping(Keeping::ReadOnly);
    Log::Write(
        "prefs: the browser's storage was cleared while the game ran; it is shown as saved, but "
        "nothing is saved this run");
    return false;
}

void WebPreferenceStore::Refused(const std::string& why) {
    if (!Writing())
        return;
    memory_.SetKeeping(Keeping::ReadOnly);
    Log::Write("prefs: the browser refused to store the save (" + why +
               "); it is shown as saved, but nothing is saved this run");
}

bool WebPreferenceStore::Apply(const std::string& groupEntry) {
    nlohmann::json group = nlohmann::json::parse(groupEntry, nullptr, false);
    if (group.is_object()) {
        if (group.value("clear", false)) {
            std::map<std::string, std::string> stored;
            ReadAll(prefix_, stored);
            for (const auto& [key, text] : stored) {
                std::string name = prefix_ + key;
                dh_storage_remove(name.data(), int(name.size()));
            }
        }
        if (auto set = group.find("set"); set != group.end() && set->is_object()) {
            for (const auto& [key, value] : set->items()) {
                if (!value.is_string())
                    continue;
                if (std::string why = Set(prefix_ + key, value.get<std::string>()); !why.empty()) {
                    Refused(why);
                    return false;
                }
            }
        }
    }
    dh_storage_remove(kGroupEntry.data(), int(kGroupEntry.size()));
    return true;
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
    bool clear = clearedInGroup_;
    pending_.clear();
    clearedInGroup_ = false;
    if ((set.empty() && !clear) || !StillStored())
        return;
    std::string entry = nlohmann::json{{"clear", clear}, {"set", set}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Refused (storage full): nothing of the group is stored.
    if (std::string why = Set(kGroupEntry, entry); !why.empty()) {
        Refused(why);
        return;
    }
    Apply(entry);
}

void WebPreferenceStore::Store(std::string_view key, std::string stored) {
    if (grouping_) {
        pending_.insert_or_assign(std::string(key), std::move(stored));
        return;
    }
    // Once refused, nothing more is written: what is stored stays a save that was whole.
    if (!StillStored())
        return;
    if (std::string why = Set(prefix_ + std::string(key), stored); !why.empty())
        Refused(why);
}

int WebPreferenceStore::ReadInt(std::string_view key) {
    return memory_.ReadInt(key);
}

void WebPreferenceStore::WriteInt(std::string_view key, int value) {
    memory_.WriteInt(key, value);
    Store(key, "i" + std::to_string(value));
}

std::string WebPreferenceStore::ReadString(std::string_view key) {
    return memory_.ReadString(key);
}

void WebPreferenceStore::WriteString(std::string_view key, std::string_view value) {
    memory_.WriteString(key, value);
    Store(key, "s" + std::string(value));
}

PreferenceStore::KeyType WebPreferenceStore::TypeOf(std::string_view key) {
    return memory_.TypeOf(key);
}

void WebPreferenceStore::ClearAll() {
    memory_.ClearAll();
    if (grouping_) {
        pending_.clear();
        clearedInGroup_ = true;
        return;
    }
    if (!StillStored())
        return;
    std::map<std::string, std::string> stored;
    ReadAll(prefix_, stored);
    for (const auto& [key, text] : stored) {
        std::string name = prefix_ + key;
        dh_storage_remove(name.data(), int(name.size()));
    }
}

std::vector<PreferenceStore::Entry> WebPreferenceStore::All() {
    return memory_.All();
}

}  // namespace dh
