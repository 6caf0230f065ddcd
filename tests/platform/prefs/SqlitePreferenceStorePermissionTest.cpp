// A healthy save the game may not open, read or write is never replaced: it is read as it is
// when it can be, and left untouched either way. Permissions mean nothing to root, so when the
// suite runs as root each check runs in a child process that gives root up.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/backend/sqlite/SqlitePreferenceStore.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

namespace fs = std::filesystem;
using Keeping = PreferenceStore::Keeping;

// Used as both the user id and the group id.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as an empty string, so call this only while the file is
// readable, before restrict or after restore.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The recursive iterator does not visit the root itself, hence the separate chown. lchown changes
// a link rather than its target.
void GiveToNobody(const fs::path& root) {
    ASSERT_EQ(chown(root.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
}

// Runs `body` as a user without privileges: in a child that drops root when running as root.
void AsUnprivileged(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    // Output still buffered at the fork would be printed twice, once by each process.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: after setuid the process no longer has the right to change its
        // groups.
        bool dropped = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
        if (!dropped)
            ADD_FAILURE() << "could not give up root";
        else
            body();
        // _exit does not flush stdio, so the child's failure messages would be lost without this.
        std::fflush(nullptr);
        // Failures recorded in the child stay in its own memory; the exit status is what carries
        // them to the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged check failed";
}

// Tells whether a save was set aside under the name the store gives to damaged files.
bool AnyMovedAside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            return true;
    return false;
}

// Each case makes a save, optionally damages it, notes its bytes, restricts access, opens it
// without privileges, lifts the restriction and compares. A save that can be read but not written
// gives ReadOnly; one that cannot be read, or is damaged, gives MemoryOnly.
TEST(SqlitePreferenceStorePermissions, AHealthySaveIsReadWhereItCanBeAndNeverReplaced) {
    struct Case {
        const char* what;
        bool foreignOwner;  // the save belongs to another user (root only can set that up)
        bool damaged;
        std::function<void(const fs::path& dir, const fs::path& file)> restrict;
        std::function<void(const fs::path& dir, const fs::path& file)> restore;
        Keeping keeps;
        const char* logged;
    };
    auto mode = [](const fs::path& path, mode_t m) { ASSERT_EQ(chmod(path.c_str(), m), 0); };
    const Case cases[] = {
        {"a save of mode 000", false, false, [&](auto&, auto& f) { mode(f, 0); },
         [&](auto&, auto& f) { mode(f, 0644); }, Keeping::MemoryOnly, "cannot be read"},
        {"a read-only save", false, false, [&](auto&, auto& f) { mode(f, 0444); },
         [&](auto&, auto& f) { mode(f, 0644); }, Keeping::ReadOnly, "cannot be written"},
        {"a save of another user", true, false, [&](auto&, auto&) {}, [&](auto&, auto&) {}, Keeping::ReadOnly,
         "cannot be written"},
        {"a read-only folder", false, false, [&](auto& d, auto&) { mode(d, 0555); },
         [&](auto& d, auto&) { mode(d, 0755); }, Keeping::ReadOnly, "cannot be written"},
        {"a folder that cannot be entered", false, false, [&](auto& d, auto&) { mode(d, 0); },
         [&](auto& d, auto&) { mode(d, 0755); }, Keeping::MemoryOnly, "kept in memory"},
        {"a damaged read-only save", false, true, [&](auto&, auto& f) { mode(f, 0444); },
         [&](auto&, auto& f) { mode(f, 0644); }, Keeping::MemoryOnly, "left untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreignOwner && geteuid() != 0)
            continue;  // only root can hand a file to another user
        test::ScratchDir scratch;
        fs::path dir = scratch / "duelhall";
        fs::path file = dir / SqlitePreferenceStore::kFileName;
        {
            auto store = SqlitePreferenceStore::Open(dir);
            store->WriteString("_id", "my-id");
            store->WriteInt("char42_player", 4);
        }
        if (c.damaged) {
            // Opening with both in and out overwrites in place; out alone would truncate the file.
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(0);
            f << std::string(4096, '\xA5');
        }
        // The child must own the files, so that the mode set by the case is the thing that limits
        // it. For the foreign case the save alone goes back to root.
        if (geteuid() == 0) {
            GiveToNobody(scratch.Path());
            if (c.foreignOwner) {
                ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
            }
        }
        ASSERT_TRUE(fs::exists(file));
        // Taken after the damage and before the restriction: the reference includes the damage,
        // and a file of mode 000 could not be read by an ordinary user.
        const std::string before = ReadAll(file);
        c.restrict(dir, file);

        AsUnprivileged([&] {
            // Created inside the body because that may run in a forked child, whose log lines the
            // parent would not see.
            test::CapturedLog log;
            auto store = SqlitePreferenceStore::Open(dir);
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->Keeps(), c.keeps);
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Has({"prefs:", c.logged})) << (log.Lines().empty() ? "" : log.Lines().front());
            // Read-only keeping still shows the saved my-id and 4; memory-only keeping starts
            // empty, so the same reads give an empty string and 0.
            bool shown = c.keeps == Keeping::ReadOnly;
            EXPECT_EQ(store->ReadString("_id"), shown ? "my-id" : "");
            EXPECT_EQ(store->ReadInt("char42_player"), shown ? 4 : 0);
            // The run still remembers its own changes.
            store->WriteInt("_caseCount", 3);
            EXPECT_EQ(store->ReadInt("_caseCount"), 3);
        });

        // Access has to be back before the bytes can be compared and the store opened again.
        c.restore(dir, file);
        EXPECT_FALSE(AnyMovedAside(dir));
        EXPECT_TRUE(ReadAll(file) == before) << "the save is exactly as it was";
        // A damaged save is left out because, once it is writable again, opening it would move it
        // aside.
        if (!c.damaged) {
            auto again = SqlitePreferenceStore::Open(dir);
            EXPECT_EQ(again->Keeps(), Keeping::Saved);
            EXPECT_EQ(again->ReadString("_id"), "my-id");
            EXPECT_EQ(again->ReadInt("char42_player"), 4);
            EXPECT_EQ(again->ReadInt("_caseCount"), 0) << "nothing of the restricted run was saved";
        }
    }
}

// Covers both ways of having no save to protect: the folder exists but takes no new file, or the
// folder itself cannot be created in its parent.
TEST(SqlitePreferenceStorePermissions, NoSaveThatCanBeMadeKeepsNothing) {
    for (bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "a read-only folder without a save" : "a folder that cannot be made");
        test::ScratchDir scratch;
        fs::path parent = scratch / "data";
        fs::create_directory(parent);
        fs::path dir = folderExists ? parent : parent / "duelhall";
        if (geteuid() == 0)
            GiveToNobody(scratch.Path());
        ASSERT_EQ(chmod(parent.c_str(), 0555), 0);
        AsUnprivileged([&] {
            test::CapturedLog log;
            auto store = SqlitePreferenceStore::Open(dir);
            EXPECT_EQ(store->Keeps(), Keeping::MemoryOnly);
            EXPECT_TRUE(log.Has({"prefs:", "kept in memory"}));
        });
        ASSERT_EQ(chmod(parent.c_str(), 0755), 0);
        // Neither a half-made folder nor an empty save may be left behind.
        EXPECT_TRUE(fs::is_empty(parent));
    }
}

}  // namespace
}  // namespace dh
