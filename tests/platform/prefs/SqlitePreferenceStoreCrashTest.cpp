// Kills a process that is writing to the store at random moments and checks that the store still
// opens with every key holding either the last value whose write had returned or the value that
// was being written when the kill came.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "platform/backend/sqlite/SqlitePreferenceStore.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

using KeyType = PreferenceStore::KeyType;

struct Value {
    KeyType type = KeyType::Absent;
    int intValue = 0;
    std::string stringValue;
    bool operator<(const Value& o) const {
        return std::tie(type, intValue, stringValue) < std::tie(o.type, o.intValue, o.stringValue);
    }
    bool operator==(const Value& o) const = default;
};

struct Write {
    std::string key;
    Value value;
};

// The i-th write of run r: ints, Cyrillic strings and a key that keeps changing its type.
Write WriteNumber(int run, int i) {
    int slot = i % 9;
    if (slot < 4)
        return {std::string("n") + std::to_string(slot), {KeyType::Int, run * 1000000 + i, ""}};
    if (slot < 8)
        return {std::string("s") + std::to_string(slot - 4),
                {KeyType::String, 0, std::string("запись ") + std::to_string(run) + "/" + std::to_string(i)}};
    if (i % 2 == 0)
        return {"t", {KeyType::Int, run * 1000000 + i, ""}};
    return {"t", {KeyType::String, 0, std::string("тип ") + std::to_string(run) + "/" + std::to_string(i)}};
}

// The child: writes forever, reporting the number of each write after it has returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dir, int run, int reportFd) {
    auto store = SqlitePreferenceStore::Open(dir);
    for (int i = 0;; ++i) {
        Write w = WriteNumber(run, i);
        if (w.value.type == KeyType::Int)
            store->WriteInt(w.key, w.value.intValue);
        else
            store->WriteString(w.key, w.value.stringValue);
        if (write(reportFd, &i, sizeof i) != sizeof i)
            _exit(3);
    }
}

Value Stored(PreferenceStore& store, const std::string& key) {
    KeyType type = store.TypeOf(key);
    return {type, type == KeyType::Int ? store.ReadInt(key) : 0,
            type == KeyType::String ? store.ReadString(key) : ""};
}

TEST(SqlitePreferenceStoreCrash, EveryKeyHoldsAnOldOrANewValueAfterSigkill) {
    test::ScratchDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::string, Value> known;  // what each key held at the last check

    for (int run = 1; run <= 30; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(dir.Path(), run, fds[1]);
        }
        close(fds[1]);

        // Let the child write for a random while, collecting its reports.
        int lastDone = -1;
        std::string pending;
        auto readReports = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                return false;
            pending.append(buffer, static_cast<size_t>(n));
            while (pending.size() >= sizeof(int)) {
                std::memcpy(&lastDone, pending.data(), sizeof(int));
                pending.erase(0, sizeof(int));
            }
            return true;
        };
        // Every fourth run the clock starts at the fork, so kills also land while the store is
        // being opened and recovered; the others start it at the first finished write.
        bool fromFork = run % 4 == 0;
        if (!fromFork) {
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (lastDone < 0 && std::chrono::steady_clock::now() < giveUp)
                readReports(10);
            ASSERT_GE(lastDone, 0) << "the writer never finished a write";
        }
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
        while (std::chrono::steady_clock::now() < deadline)
            readReports(1);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
        while (readReports(0)) {
        }
        close(fds[0]);

        // Allowed: the last returned write of each key (or what it held before the run), and the
        // one write that may have been under way.
        std::map<std::string, std::set<Value>> allowed;
        std::map<std::string, Value> settled = known;
        for (int i = 0; i <= lastDone; ++i) {
            Write w = WriteNumber(run, i);
            settled[w.key] = w.value;
        }
        for (const auto& [key, value] : settled)
            allowed[key].insert(value);
        Write underWay = WriteNumber(run, lastDone + 1);
        allowed[underWay.key].insert(underWay.value);

        auto store = SqlitePreferenceStore::Open(dir.Path());
        ASSERT_NE(dynamic_cast<SqlitePreferenceStore*>(store.get()), nullptr) << "the store did not reopen";
        for (const PreferenceStore::Entry& entry : store->All())
            ASSERT_TRUE(allowed.count(entry.key)) << "unexpected key " << entry.key;
        for (const auto& [key, values] : allowed) {
            Value actual = Stored(*store, key);
            if (actual.type == KeyType::Absent && !settled.count(key)) {
                known.erase(key);
                continue;  // never written before and its first write was cut short
            }
            ASSERT_TRUE(values.count(actual))
                << key << " holds " << actual.intValue << "/" << actual.stringValue << " after "
                << lastDone + 1 << " returned writes";
            known[key] = actual;
        }
    }
}

// A group killed before its end leaves none of its writes, its wipe included; one that ended is
// there whole after a kill.
TEST(SqlitePreferenceStoreCrash, AGroupKilledBeforeItsEndLeavesNothingOfIt) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "ended" : "killed inside");
        test::ScratchDir dir;
        SqlitePreferenceStore::Open(dir.Path())->WriteInt("_caseCount", 1);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = SqlitePreferenceStore::Open(dir.Path());
            store->BeginGroup();
            store->ClearAll();
            store->WriteInt("char05_player", 1);
            store->WriteString("_myPlayer", "char42_player");
            if (ended)
                store->EndGroup();
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        auto store = SqlitePreferenceStore::Open(dir.Path());
        EXPECT_EQ(store->TypeOf("_caseCount"), ended ? KeyType::Absent : KeyType::Int);
        EXPECT_EQ(store->ReadInt("char05_player"), ended ? 1 : 0);
        EXPECT_EQ(store->ReadString("_myPlayer"), ended ? "char42_player" : "");
    }
}

}  // namespace
}  // namespace dh
