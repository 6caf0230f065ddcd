#include "platform/backend/web/WebPreferenceStore.h"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>

#include "platform/core/Log.h"

namespace dh {

namespace {

// Strings cross as UTF-8 with explicit lengths: a value may hold any byte but NUL. Failures come
// back as text allocated here (the browser's reason), success as null.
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

std::string TakeText(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string prefix) : prefix_(std::move(prefix)) {
    char* all = dh_storage_all(prefix_.data(), int(prefix_.size()));
    if (!all) {
        memory_.SetKeeping(Keeping::MemoryOnly);
        Log::Write(
            "prefs: the browser's storage cannot be read; nothing is saved, settings are kept in memory "
            "for this run only");
        return;
    }
    for (const char* at = all; *at;) {
        std::string key = at;
        at += key.size() + 1;
        std::string stored = at;
        at += stored.size() + 1;
        if (stored.size() > 0 && stored[0] == 'i') {
            int value = 0;
            std::from_chars(stored.data() + 1, stored.data() + stored.size(), value);
            memory_.WriteInt(key, value);
        } else if (stored.size() > 0 && stored[0] == 's') {
            memory_.WriteString(key, std::string_view(stored).substr(1));
        }
    }
    std::free(all);
    // A storage that is full already (or refuses every write, as some private windows do) is
    // found now, before the player plays a run that cannot be kept.
    std::string probe = prefix_ + ".probe";
    std::string why = TakeText(dh_storage_set(probe.data(), int(probe.size()), "", 0));
    dh_storage_remove(probe.data(), int(probe.size()));
    if (!why.empty())
        Refused(why);
}

void WebPreferenceStore::Refused(const std::string& why) {
    if (memory_.Keeps() != Keeping::Saved)
        return;
    memory_.SetKeeping(Keeping::ReadOnly);
    Log::Write("prefs: the browser refused to store the save (" + why +
               "); it is shown as saved, but nothing is saved this run");
}

void WebPreferenceStore::Store(std::string_view key, const std::string& stored) {
    // Once refused, nothing more is written: what is stored stays a save that was whole.
    if (memory_.Keeps() != Keeping::Saved)
        return;
    std::string name = prefix_ + std::string(key);
    std::string why =
        TakeText(dh_storage_set(name.data(), int(name.size()), stored.data(), int(stored.size())));
    if (!why.empty())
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
    std::vector<Entry> all = memory_.All();
    memory_.ClearAll();
    if (memory_.Keeps() != Keeping::Saved)
        return;
    for (const Entry& e : all) {
        std::string name = prefix_ + e.key;
        dh_storage_remove(name.data(), int(name.size()));
    }
}

std::vector<PreferenceStore::Entry> WebPreferenceStore::All() {
    return memory_.All();
}

}  // namespace dh
