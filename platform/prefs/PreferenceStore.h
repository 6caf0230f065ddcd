#pragma once
// The game's persistent key-value store of 32-bit integers and strings. Every component reads
// the key it needs when it needs it and writes changes back at once, so an implementation must
// make a write visible to every later read immediately and keep it across runs.
#include <string>
#include <string_view>
#include <vector>

namespace dh {

class PreferenceStore {
public:
    enum class KeyType { Absent, Int, String };
    // How long writes last. Saved: across runs. ReadOnly: the saved values were read, but
    // changes last only until the game ends (a save the game may not write). MemoryOnly:
    // nothing could be read and nothing is kept.
    enum class Keeping { Saved, ReadOnly, MemoryOnly };
    struct Entry {
        std::string key;
        KeyType type;
        int intValue;
        std::string stringValue;
    };

    virtual ~PreferenceStore() = default;

    // The int under the key; 0 when the key is absent or holds a string.
    virtual int ReadInt(std::string_view key) = 0;
    // A key holds one type; a write replaces both value and type.
    virtual void WriteInt(std::string_view key, int value) = 0;
    // The string under the key; "" when the key is absent or holds an int.
    virtual std::string ReadString(std::string_view key) = 0;
    virtual void WriteString(std::string_view key, std::string_view value) = 0;
    virtual KeyType TypeOf(std::string_view key) = 0;
    // Deletes every key.
    virtual void ClearAll() = 0;
    // Every stored key, sorted by key (byte order).
    virtual std::vector<Entry> All() = 0;

    virtual Keeping Keeps() const { return Keeping::Saved; }

    // A group of writes that reaches permanent storage whole or not at all: a change the game
    // makes as several keys (a battle's rewards, a level-up, a case opened) must never be found
    // half done after the game was killed. Reads inside a group see its writes at once. Groups
    // nest; only the outermost commits. Use PreferenceGroup rather than calling these directly.
    void BeginGroup();
    void EndGroup();
    bool InGroup() const { return groupDepth_ > 0; }

    // "int", "string" or "absent", the words the automation driver prints.
    static std::string_view TypeName(KeyType type);

    // A key whose name ends in "Secret" holds a secret: it is kept like any other, but every
    // tool that shows or lists the store (the automation driver, the write trace) prints
    // kHiddenValue in its place.
    static bool IsSecretKey(std::string_view key);
    static constexpr std::string_view kHiddenValue = "(hidden)";

protected:
    // Called when the outermost group opens and when it ends; a store that keeps every write at
    // once on its own (one in memory) needs neither.
    virtual void OpenGroup() {}
    virtual void CommitGroup() {}

private:
    int groupDepth_ = 0;
};

// Holds a group open for its scope and commits it at the end of the scope.
class PreferenceGroup {
public:
    explicit PreferenceGroup(PreferenceStore& store) : store_(store) { store_.BeginGroup(); }
    ~PreferenceGroup() { store_.EndGroup(); }
    PreferenceGroup(const PreferenceGroup&) = delete;
    PreferenceGroup& operator=(const PreferenceGroup&) = delete;

private:
    PreferenceStore& store_;
};

}  // namespace dh
