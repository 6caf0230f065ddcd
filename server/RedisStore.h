#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LeaderboardStore.h"
#include "Ownership.h"

struct redisContext;
struct redisReply;

namespace dh {

// The scale-out board: several server processes share one Redis. The ranking is a sorted set
// whose score is the player's score and whose member is "<inverted sequence>:<id>", so that among
// equal scores the reverse order Redis gives puts the earliest sequence first; the records are a
// hash from id to "sequence score avatar name"; who owns an id is a third hash, from id to verifier, and
// each player's verified progress a fourth, from id to its text. Every
// operation runs as one Lua script, so a process never sees half of another's upload. Connections are pooled,
// one per busy thread.
class RedisStore : public LeaderboardStore {
public:
    struct Address {
        std::string host;
        int port = 6379;
        int database = 0;
    };

    // "redis://host:port" or "redis://host:port/db"; nullopt with a reason in error otherwise.
    static std::optional<Address> ParseUrl(const std::string& url, std::string& error);

    // Connects once to check the address; nullptr with a reason in error on failure.
    // password is sent with AUTH when set and never logged.
    static std::unique_ptr<RedisStore> Open(const Address& address, const std::string& password,
                                            std::string& error);
    ~RedisStore() override;

    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    std::string Describe() const override;
    bool Submit(const PlayerRecord& record) override;
    std::optional<std::vector<TopEntry>> Top(size_t count) override;
    std::optional<RankAnswer> Rank(std::string_view id) override;
    std::optional<std::string> OwnerVerifier(std::string_view id) override;
    std::optional<std::string> BindOwner(std::string_view id, std::string_view verifier) override;
    // Only verifiers remembered: that an id is open here says nothing, another server of the
    // board may have bound it a moment ago.
    std::optional<std::string> KnownOwnerVerifier(std::string_view id) override;
    bool SubmitProfile(const PlayerRecord& record) override;
    std::optional<std::string> Progress(std::string_view id) override;
    ProgressWrite StoreProgress(std::string_view id, std::string_view expected, std::string_view progress,
                                std::optional<int32_t> score) override;
    std::optional<ScoreMode> SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) override;
    bool CheckCommit() override;
    bool ReadsMayWait() const override { return true; }
    void CountPing() override;
    std::optional<uint64_t> PingCount() override;

private:
    struct ReplyDeleter {
        void operator()(redisReply* reply) const;
    };
    using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

    struct Script {
        std::string source;
        std::string sha;
    };

    RedisStore(Address address, std::string password);
    redisContext* Connect(std::string& error);
    // Runs a command on a pooled connection; after a broken connection it tries once more on a
    // fresh one. nullptr when Redis cannot be reached or answers an error.
    Reply Command(const std::vector<std::string>& args);
    // One field of a hash: "" when it is not there, nullopt when Redis cannot be reached.
    std::optional<std::string> HashField(const std::string& key, std::string_view field);
    Reply RunScript(const Script& script, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args);

    Address address_;
    std::string password_;
    std::mutex poolMutex_;
    std::vector<redisContext*> idle_;
    Script upsert_;
    Script profile_;
    Script progress_;
    Script scores_;
    Script rank_;
    Script top_;
    // Bindings read or made here. A binding is for good on every server of the board, so a
    // remembered one needs no round trip again.
    VerifierCache owners_{OwnerCacheEntries};
    static constexpr size_t OwnerCacheEntries = size_t{1} << 18;
};

}  // namespace dh
