// The SQLite store's life on disk: values across reopening, recovery from unusable files and a
// folder it cannot use.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/backend/sqlite/SqlitePreferenceStore.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

// Open hands back a working store even when the disk cannot be used, so only the dynamic type
// shows whether this is the SQLite store or the fallback.
bool IsOnDisk(const std::unique_ptr<PreferenceStore>& store) {
    return dynamic_cast<SqlitePreferenceStore*>(store.get()) != nullptr;
}

// rfind with position 0 can match only at the start of the name, which makes it a prefix test.
// Subfolders are not searched, and the order of the result is unspecified.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SqlitePreferenceStore, AReopenedStoreKeepsItsValues) {
    test::ScratchDir dir;
    {
        // Neither folder exists yet; Open has to create the whole path. The enclosing block closes
        // this store before the file is opened again.
        auto store = SqlitePreferenceStore::Open(dir / "nested" / "folder");
        ASSERT_TRUE(IsOnDisk(store));
        store->WriteInt("char42_player", 4);
        store->WriteString("_myPlayer", "char42_player");
        store->WriteString("_nickName", "Дуэлянт");
        store->WriteInt("flip", 1);
        store->WriteString("flip", "now a string");
    }
    EXPECT_TRUE(fs::exists(dir / "nested" / "folder" / "prefs.sqlite"));
    auto store = SqlitePreferenceStore::Open(dir / "nested" / "folder");
    ASSERT_TRUE(IsOnDisk(store));
    EXPECT_EQ(store->ReadInt("char42_player"), 4);
    EXPECT_EQ(store->ReadString("_myPlayer"), "char42_player");
    EXPECT_EQ(store->ReadString("_nickName"), "Дуэлянт");
    EXPECT_EQ(store->TypeOf("flip"), PreferenceStore::KeyType::String);
    EXPECT_EQ(store->ReadString("flip"), "now a string");
    // Five writes but four keys, since flip was written twice.
    EXPECT_EQ(store->All().size(), 4u);

    store->ClearAll();
    // Without the reset, the assignment below would open the new store while the old one was still
    // alive.
    store.reset();
    store = SqlitePreferenceStore::Open(dir / "nested" / "folder");
    EXPECT_TRUE(store->All().empty());
}

TEST(SqlitePreferenceStore, AWriteIsOnDiskWhileTheStoreIsStillOpen) {
    test::ScratchDir dir;
    // This store stays open for the whole test, so closing it cannot be what brings the value to
    // the file.
    auto writer = SqlitePreferenceStore::Open(dir.Path());
    writer->WriteInt("_caseCount", 3);
    // A second connection sees only what has reached the file, not the writer's memory.
    auto reader = SqlitePreferenceStore::Open(dir.Path());
    ASSERT_TRUE(IsOnDisk(reader));
    EXPECT_EQ(reader->ReadInt("_caseCount"), 3);
}

// One way of ruining a store file. It is applied while no store has the file open.
struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

void PrintTo(const Damage& value, std::ostream* out) {
    *out << value.name;
}

class UnusableStoreFile : public ::testing::TestWithParam<Damage> {};

// Fills a store, ruins its file, and expects Open to keep the ruined file under another name, log
// that, and start empty at the usual path.
TEST_P(UnusableStoreFile, IsMovedAsideAndAFreshStoreStarts) {
    test::ScratchDir dir;
    {
        auto store = SqlitePreferenceStore::Open(dir.Path());
        // 200 values of 100 bytes are 20000 bytes of text alone, so the file reaches past the
        // region from 4096 to 16384 that one of the damages overwrites.
        for (int i = 0; i < 200; ++i)
            store->WriteString("key" + std::to_string(i), std::string(100, 'x'));
    }
    fs::path file = dir / "prefs.sqlite";
    GetParam().apply(file);
    // Read before Open, which moves the file; the copy set aside must match these bytes exactly.
    std::string damaged = ReadAll(file);

    test::CapturedLog log;
    auto store = SqlitePreferenceStore::Open(dir.Path());
    ASSERT_TRUE(IsOnDisk(store));
    EXPECT_TRUE(store->All().empty());
    EXPECT_TRUE(log.Has({"prefs.sqlite", "damaged", "moved it to", "prefs.sqlite.corrupt-"}))
        << (log.Lines().empty() ? "no log line" : log.Lines().front());

    std::vector<fs::path> aside = FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), damaged);

    store->WriteInt("_allDataClearFlag", 1);
    store.reset();
    store = SqlitePreferenceStore::Open(dir.Path());
    // The replacement must be a lasting store too, not just one that works until it is closed.
    EXPECT_EQ(store->ReadInt("_allDataClearFlag"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, UnusableStoreFile,
    ::testing::Values(Damage{"GarbageOverTheWholeFile",
                             [](const fs::path& file) {
                                 std::string garbage;
                                 // A fixed formula gives the same bytes in every run, starting 7,
                                 // 138, 18, so a failure can be repeated.
                                 for (int i = 0; i < 50000; ++i)
                                     garbage += static_cast<char>((i * 131 + 7) % 251);
                                 std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
                             }},
                      Damage{"BrokenPagesAfterAValidHeader",
                             [](const fs::path& file) {
                                 std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
                                 // Skipping 4096 bytes leaves the database header intact, so the
                                 // file still looks like SQLite when opened and the damage shows
                                 // only in later pages.
                                 f.seekp(4096);
                                 f << std::string(3 * 4096, '\xA5');
                             }},
                      Damage{"AForeignDatabaseWithAnotherTableShape",
                             [](const fs::path& file) {
                                 fs::remove(file);
                                 // An old store whose table lacks the columns we read.
                                 auto store = SqlitePreferenceStore::Open(file.parent_path() / "other");
                                 // Closes the store so that its file is complete before the bytes
                                 // are copied.
                                 store.reset();
                                 fs::path other = file.parent_path() / "other" / "prefs.sqlite";
                                 std::string bytes = ReadAll(other);
                                 // Rename the column "value" in the schema text stored in page 1.
                                 auto at = bytes.find("value NOT NULL");
                                 ASSERT_NE(at, std::string::npos);
                                 // Both names have five letters, so the stored schema text keeps
                                 // its length and the rest of the page stays where it was. The
                                 // result is a well-formed database with the wrong column name.
                                 bytes.replace(at, 5, "other");
                                 std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePreferenceStore, AFolderThatCannotBeMadeFallsBackToMemoryWithALogLine) {
    test::ScratchDir dir;
    // A regular file in the middle of the path makes creating the folder fail for every user, root
    // included, so no permissions are needed here.
    std::ofstream(dir / "plain-file") << "not a folder";
    test::CapturedLog log;
    auto store = SqlitePreferenceStore::Open(dir / "plain-file" / "duelhall");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(IsOnDisk(store));
    EXPECT_TRUE(log.Has({"prefs:", "plain-file", "in memory"}));
    store->WriteString("_language", "ru");
    EXPECT_EQ(store->ReadString("_language"), "ru");
}

// A folder occupies the path of the store file. The test accepts either keeping it in place or
// moving it aside, as long as the store works and something is logged.
TEST(SqlitePreferenceStore, AStoreFileThatIsAFolderFallsBackToMemory) {
    test::ScratchDir dir;
    fs::create_directory(dir / "prefs.sqlite");
    std::ofstream(dir / "prefs.sqlite" / "keep") << "someone's file";
    test::CapturedLog log;
    auto store = SqlitePreferenceStore::Open(dir.Path());
    ASSERT_NE(store, nullptr);
    store->WriteInt("_soundsIsOn", 1);
    EXPECT_EQ(store->ReadInt("_soundsIsOn"), 1);
    EXPECT_FALSE(log.Lines().empty());
    // Whatever happened to the folder, nothing in it was destroyed.
    bool kept = fs::exists(dir / "prefs.sqlite" / "keep");
    // If the folder was moved, its content must be found under the new name.
    for (const fs::path& p : FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-"))
        kept = kept || fs::exists(p / "keep");
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace dh
