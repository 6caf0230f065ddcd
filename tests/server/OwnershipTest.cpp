// An id belongs to the game that bound it: against a real server, once per store, the uploads of
// anyone who only knows the id are refused with 403 and change nothing on the board.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FormCodec.h"
#include "support/BothStoresTest.h"
#include "support/GameClient.h"
#include "support/RedisTestServer.h"
#include "support/ServerUnderTest.h"

namespace dh::test {
namespace {

const std::string OwnerSecret = "0123456789abcdef0123456789abcdef";
const std::string OtherSecret = "fedcba9876543210fedcba9876543210";

// The game's upload with its secret; "" sends none, like a game from before ids were owned.
std::string Body(const std::string& id, const std::string& name, long long score, const std::string& secret) {
    std::string field = "id=" + FormCodec::Encode(id) + "&username=" + FormCodec::Encode(name) +
                        "&score=" + std::to_string(score) + "&profileImageNumber=0";
    if (!secret.empty()) {
        field += "&secret=" + FormCodec::Encode(secret);
    }
    return "RankField=" + FormCodec::Encode(field);
}

class OwnershipTest : public BothStoresTest {
protected:
    void Restart() { StartServer(BaseSettings()); }

    int Post(const std::string& id, const std::string& name, long long score, const std::string& secret) {
        return client_->PostRaw("/inapp/updatedb.php", Body(id, name, score, secret)).status;
    }

    // The whole board as a player sees it: the top list and each of the ids' own ranks.
    std::string Board() {
        return client_->TopList().body + " | " + client_->Rank("1700000000123").body + " " +
               client_->Rank("42").body;
    }

    // Every byte the store keeps: the files of the data folder, or what Redis holds.
    std::string Stored() {
        std::string all;
        if (GetParam() == StoreKind::Sqlite) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir_)) {
                if (entry.is_regular_file()) {
                    std::ifstream in(entry.path(), std::ios::binary);
                    all.append(std::istreambuf_iterator<char>(in), {});
                }
            }
            return all;
        }
        redisContext* context = redisConnect("127.0.0.1", redis_->Port());
        EXPECT_TRUE(context && !context->err);
        auto* keys = static_cast<redisReply*>(redisCommand(context, "KEYS *"));
        for (size_t i = 0; keys && i < keys->elements; ++i) {
            std::string key(keys->element[i]->str, keys->element[i]->len);
            auto* type = static_cast<redisReply*>(redisCommand(context, "TYPE %b", key.data(), key.size()));
            std::string kind(type->str, type->len);
            freeReplyObject(type);
            const char* read = kind == "hash" ? "HGETALL %b" : kind == "zset" ? "ZRANGE %b 0 -1" : "GET %b";
            auto* value = static_cast<redisReply*>(redisCommand(context, read, key.data(), key.size()));
            all += key + "\n";
            if (value->type == REDIS_REPLY_STRING) {
                all.append(value->str, value->len);
            }
            for (size_t j = 0; j < value->elements; ++j) {
                all.append(value->element[j]->str, value->element[j]->len).append("\n");
            }
            freeReplyObject(value);
        }
        freeReplyObject(keys);
        redisFree(context);
        return all;
    }
};

TEST_P(OwnershipTest, OnlyTheOwnerChangesABoundIdAndOldClientsKeepWorkingUntilThen) {
    const std::string id = "1700000000123";
    // A game from before owned ids: its record changes as before, by anyone who knows the id.
    ASSERT_EQ(Post(id, "Ann", 70, ""), 200);
    ASSERT_EQ(Post(id, "Ann", 90, ""), 200);
    ASSERT_EQ(Post("42", "Bob", 80, ""), 200);
    // Its next upload with a secret binds the id already on the board, and changes it.
    ASSERT_EQ(Post(id, "Ann", 100, OwnerSecret), 200);
    const std::string board = Board();
    EXPECT_EQ(board, "1=0=100=Ann\n2=0=80=Bob | 1=2 2=2");

    struct Attack {
        const char* what;
        std::string name;
        long long score;
        std::string secret;
    };
    const Attack attacks[] = {
        {"rename without a secret", "Mallory", 100, ""},
        {"score to 0 without a secret", "Ann", 0, ""},
        {"rename with another secret", "Mallory", 100, OtherSecret},
        {"score to 0 with another secret", "Ann", 0, OtherSecret},
        {"the owner's secret cut short", "Ann", 0, OwnerSecret.substr(0, 31) + "0"},
    };
    // The first round is judged from what the server remembers of the binding it made; after a
    // restart, from the store.
    for (int round = 0; round < 2; ++round) {
        for (const Attack& attack : attacks) {
            EXPECT_EQ(Post(id, attack.name, attack.score, attack.secret), 403) << attack.what;
            EXPECT_EQ(Board(), board) << attack.what;
        }
        // Counted for the operators, under their own reason.
        auto metrics = client_->Get("/metrics").body;
        EXPECT_NE(metrics.find("\nduelhall_requests_refused_total{reason=\"not_owner\"} " +
                               std::to_string(std::size(attacks)) + "\n"),
                  std::string::npos)
            << metrics;
        // The binding is the store's: it holds after a restart.
        Restart();
    }
    // The owner still changes it, falling scores and all; an open id stays open.
    EXPECT_EQ(Post(id, "Ann B", 0, OwnerSecret), 200);
    EXPECT_EQ(Post("42", "Bob", 85, ""), 200);
    EXPECT_EQ(Board(), "1=0=85=Bob\n2=0=0=Ann B | 2=2 1=2");
}

TEST_P(OwnershipTest, MalformedSecretsAreRefusedAndBindNothing) {
    const std::string cases[] = {
        "0123456789abcdef0123456789abcde",   // 31 digits: under 128 bits
        "0123456789ABCDEF0123456789ABCDEF",  // upper case: one secret, one spelling
        "0123456789abcdef0123456789abcdeg",  // not hexadecimal
        std::string(129, 'a'),
    };
    for (const std::string& secret : cases) {
        EXPECT_EQ(Post("42", "Bob", 10, secret), 400) << secret;
    }
    EXPECT_EQ(client_->Rank("42").body, "-=0");
    EXPECT_EQ(Post("42", "Bob", 10, std::string(128, 'a')), 200);
}

TEST_P(OwnershipTest, TheFirstOfRacingBindingsWinsAndTheSecretIsNotKeptInTheClear) {
    constexpr int Racers = 8;
    std::vector<std::string> secrets;
    for (int i = 0; i < Racers; ++i) {
        secrets.push_back(std::string(30, 'a') + char('0' + i) + std::string(33, 'b'));
    }
    std::vector<int> statuses(Racers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Racers; ++i) {
        threads.emplace_back([&, i] {
            GameClient client("127.0.0.1", server_->Port());
            statuses[i] = client.PostRaw("/inapp/updatedb.php", Body("42", "Bob", 10 + i, secrets[i])).status;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int winner = -1;
    for (int i = 0; i < Racers; ++i) {
        ASSERT_TRUE(statuses[i] == 200 || statuses[i] == 403) << statuses[i];
        if (statuses[i] == 200) {
            ASSERT_EQ(winner, -1) << "two secrets bound one id";
            winner = i;
        }
    }
    ASSERT_NE(winner, -1);
    EXPECT_EQ(client_->TopList().body, "1=0=" + std::to_string(10 + winner) + "=Bob");
    for (int i = 0; i < Racers; ++i) {
        EXPECT_EQ(Post("42", "Bob", 1, secrets[i]), i == winner ? 200 : 403);
    }
    server_.reset();  // the embedded store's files are complete once it has stopped
    std::string stored = Stored();
    EXPECT_NE(stored.find("Bob"), std::string::npos) << "the check reads nothing of the store";
    for (const std::string& secret : secrets) {
        EXPECT_EQ(stored.find(secret), std::string::npos);
    }
}

DH_INSTANTIATE_FOR_BOTH_STORES(OwnershipTest);

// Servers that share one Redis board share its owners: a binding made through one holds on all,
// also on a server that saw the id open a moment before and one that remembers the verifier.
TEST(OwnershipScaleOutTest, ABindingHoldsOnEveryServerOfTheBoard) {
    RedisTestServer redis;
    std::string error;
    ASSERT_TRUE(redis.Start(error)) << error;
    Settings settings = BothStoresTest::Unlimited();
    settings.store = redis.Url();
    auto first = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(first) << error;
    auto second = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(second) << error;
    GameClient a("127.0.0.1", first->Port());
    GameClient b("127.0.0.1", second->Port());
    ASSERT_EQ(b.PostRaw("/inapp/updatedb.php", Body("7", "Cy", 10, "")).status, 200);
    ASSERT_EQ(a.PostRaw("/inapp/updatedb.php", Body("7", "Cy", 20, OwnerSecret)).status, 200);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(b.PostRaw("/inapp/updatedb.php", Body("7", "Cy", 0, "")).status, 403);
        EXPECT_EQ(b.PostRaw("/inapp/updatedb.php", Body("7", "Cy", 0, OtherSecret)).status, 403);
        EXPECT_EQ(b.PostRaw("/inapp/updatedb.php", Body("7", "Cy", 25 + round, OwnerSecret)).status, 200);
    }
    // The other way round: bound through the server that has just seen it open.
    ASSERT_EQ(a.PostRaw("/inapp/updatedb.php", Body("8", "Di", 5, "")).status, 200);
    ASSERT_EQ(b.PostRaw("/inapp/updatedb.php", Body("8", "Di", 6, OtherSecret)).status, 200);
    EXPECT_EQ(a.PostRaw("/inapp/updatedb.php", Body("8", "Di", 0, "")).status, 403);
    EXPECT_EQ(a.PostRaw("/inapp/updatedb.php", Body("8", "Di", 0, OwnerSecret)).status, 403);
    EXPECT_EQ(a.TopList().body, "1=0=26=Cy\n2=0=6=Di");
}

}  // namespace
}  // namespace dh::test
