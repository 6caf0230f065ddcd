// The behaviour every preference store shares, run against the memory store and the SQLite one.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "platform/backend/sqlite/SqlitePreferenceStore.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

using KeyType = PreferenceStore::KeyType;

// One store under test. The maker is a plain function pointer, so the lambdas given for it can
// capture nothing; what they need comes in through dir.
struct StoreMaker {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::unique_ptr<PreferenceStore> (*make)(const test::ScratchDir& dir);
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const StoreMaker& value, std::ostream* out) {
    *out << value.name;
}

class PreferenceStoreContract : public ::testing::TestWithParam<StoreMaker> {
protected:
    // Each test gets a fresh directory and a fresh store, so no test sees another's keys.
    void SetUp() override { store = GetParam().make(dir); }
    // Declared before store, so it is destroyed after it: the store is closed while its directory
    // object still exists.
    test::ScratchDir dir;
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(PreferenceStoreContract, AbsentKeysReadAsZeroAndEmpty) {
    EXPECT_EQ(store->ReadInt("char42_player"), 0);
    EXPECT_EQ(store->ReadString("_myPlayer"), "");
    // A stored 0 or "" reads the same as a missing key; the type tells them apart.
    EXPECT_EQ(store->TypeOf("_myPlayer"), KeyType::Absent);
    EXPECT_TRUE(store->All().empty());
}

TEST_P(PreferenceStoreContract, AWriteReplacesValueAndType) {
    store->WriteInt("k", 7);
    EXPECT_EQ(store->TypeOf("k"), KeyType::Int);
    // Reading under the wrong type gives that type's empty value; nothing is converted.
    EXPECT_EQ(store->ReadString("k"), "");

    store->WriteString("k", "seven");
    EXPECT_EQ(store->TypeOf("k"), KeyType::String);
    EXPECT_EQ(store->ReadString("k"), "seven");
    EXPECT_EQ(store->ReadInt("k"), 0);

    store->WriteInt("k", -3);
    EXPECT_EQ(store->ReadInt("k"), -3);
    EXPECT_EQ(store->ReadString("k"), "");
    // A change of type replaces the entry instead of leaving one for each type.
    ASSERT_EQ(store->All().size(), 1u);
}

TEST_P(PreferenceStoreContract, KeepsEdgeValuesExactly) {
    store->WriteInt("min", INT_MIN);
    store->WriteInt("max", INT_MAX);
    store->WriteString("empty", "");
    // The empty string is a key like the others.
    store->WriteString("", "value under the empty key");
    store->WriteString("Кириллица", "Привет, мир! ёЁ");
    // The length is given because a plain literal would end at the inner zero byte and store just
    // "a".
    store->WriteString("nul", std::string_view("a\0b", 3));
    // Keys differing only in case must stay two entries.
    store->WriteString("Case", "upper");
    store->WriteString("case", "lower");

    EXPECT_EQ(store->ReadInt("min"), INT_MIN);
    EXPECT_EQ(store->ReadInt("max"), INT_MAX);
    // Asked by type, since ReadString would give "" for a lost key too.
    EXPECT_EQ(store->TypeOf("empty"), KeyType::String);
    EXPECT_EQ(store->ReadString(""), "value under the empty key");
    EXPECT_EQ(store->ReadString("Кириллица"), "Привет, мир! ёЁ");
    EXPECT_EQ(store->ReadString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->ReadString("Case"), "upper");
    EXPECT_EQ(store->ReadString("case"), "lower");
}

TEST_P(PreferenceStoreContract, AllListsEveryKeySortedWithItsType) {
    // Written as b, a, c, so neither the order of writing nor grouping by type would give the
    // expected a, b, c.
    store->WriteInt("b", 2);
    store->WriteString("a", "x");
    store->WriteInt("c", 3);
    std::vector<PreferenceStore::Entry> all = store->All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].type, KeyType::String);
    EXPECT_EQ(all[0].stringValue, "x");
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].intValue, 2);
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(all[2].type, KeyType::Int);
}

TEST_P(PreferenceStoreContract, ClearAllForgetsEveryKeyAndTheStoreGoesOn) {
    store->WriteInt("_allDataClearFlag", 1);
    store->WriteString("_id", "17000000001234");
    store->ClearAll();
    EXPECT_TRUE(store->All().empty());
    EXPECT_EQ(store->ReadInt("_allDataClearFlag"), 0);
    EXPECT_EQ(store->TypeOf("_id"), KeyType::Absent);
    // The wipe must leave the store usable without opening it again.
    store->WriteInt("char42_player", 4);
    EXPECT_EQ(store->ReadInt("char42_player"), 4);
}

// Inside a group, nested ones included, every read sees the group's writes and its wipe at once,
// and after it the store goes on as before.
TEST_P(PreferenceStoreContract, AGroupsWritesAndWipeAreSeenAtOnce) {
    store->WriteInt("char05_player", 2);
    store->WriteString("_id", "17000000001234");
    {
        // The group lasts as long as this object, so the braces mark where it ends.
        PreferenceGroup outer(*store);
        store->ClearAll();
        EXPECT_EQ(store->TypeOf("_id"), KeyType::Absent);
        store->WriteInt("_allDataClearFlag", 1);
        {
            PreferenceGroup inner(*store);
            // Reads 0 after the wipe and so writes 1; a read that missed the wipe would find the
            // old 2 and write 3.
            store->WriteInt("char05_player", store->ReadInt("char05_player") + 1);
            store->WriteString("_myPlayer", "char42_player");
        }
        // The end of the inner group must not close the outer one.
        EXPECT_TRUE(store->InGroup());
        EXPECT_EQ(store->ReadInt("char05_player"), 1);
        // The flag, the counter and _myPlayer; _id went with the wipe.
        EXPECT_EQ(store->All().size(), 3u);
    }
    EXPECT_FALSE(store->InGroup());
    store->WriteInt("_caseCount", 1);
    auto all = store->All();
    ASSERT_EQ(all.size(), 4u);
    // An underscore sorts before lower-case letters, so the order is _allDataClearFlag,
    // _caseCount, _myPlayer, char05_player.
    EXPECT_EQ(all[0].key, "_allDataClearFlag");
    EXPECT_EQ(store->ReadString("_myPlayer"), "char42_player");
    EXPECT_EQ(store->ReadInt("char05_player"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    ::testing::Values(StoreMaker{"Memory",
                                 [](const test::ScratchDir&) -> std::unique_ptr<PreferenceStore> {
                                     // The return type is spelled out above because make_unique
                                     // yields a pointer to the derived class, and a lambda
                                     // returning that would not convert to the maker's function
                                     // type.
                                     return std::make_unique<MemoryPreferenceStore>();
                                 }},
                      StoreMaker{"Sqlite",
                                 [](const test::ScratchDir& dir) {
                                     return SqlitePreferenceStore::Open(dir.Path());
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dh
