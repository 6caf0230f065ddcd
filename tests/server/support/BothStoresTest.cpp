/*
 * Runs each case against a fresh store. SetUp names a new data folder, starts or empties the Redis
 * shared through redis_ when the parameter asks for it, and calls StartServer, which replaces both
 * server and client. TearDown stops the server before deleting its folder.
 */
#include "support/BothStoresTest.h"

#include <unistd.h>

namespace dh::test {

void BothStoresTest::SetUp() {
    // The process id keeps test programs running side by side apart, the counter the cases within
    // one; remove_all then clears what an earlier process with the same id left behind.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("dh-lb-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dataDir_);
    if (GetParam() == StoreKind::Redis) {
        if (!redis_) {
            redis_ = std::make_unique<RedisTestServer>();
            std::string error;
            if (!redis_->Start(error)) {
                // Dropping the failed server makes the next case try again instead of using a dead
                // one.
                redis_.reset();
                FAIL() << error;
            }
        }
        ASSERT_TRUE(redis_->Flush());
    }
    StartServer(BaseSettings());
}

void BothStoresTest::TearDown() {
    server_.reset();
    std::filesystem::remove_all(dataDir_);
}

Settings BothStoresTest::BaseSettings() const {
    Settings settings = Unlimited();
    settings.dataDir = dataDir_;
    // Needs redis_ to be running already when the parameter is Redis.
    settings.store = GetParam() == StoreKind::Redis ? redis_->Url() : "";
    settings.scores = Scores();
    return settings;
}

Settings BothStoresTest::Unlimited() {
    Settings settings;
    settings.rateLimitId = 0;
    settings.rateLimitAddress = 0;
    settings.rateLimitNewIds = 0;
    settings.rateLimitNewIdsTotal = 0;
    settings.threads = 8;
    // The cases that send rank updates with scores test what a reported board ranks; a verified
    // board's own cases say so.
    settings.scores = ScoreMode::Reported;
    settings.replayThreads = 2;
    settings.logLevel = ServerLog::Level::Error;
    return settings;
}

void BothStoresTest::StartServer(const Settings& settings) {
    // The old server has to let go of the store before the new one opens it.
    server_.reset();
    ServerLog::SetLevel(settings.logLevel);
    std::string error;
    server_ = ServerUnderTest::Start(settings, error, Judges());
    ASSERT_TRUE(server_) << error;
    // Each start may land on another port, so the old client cannot be kept.
    client_ = std::make_unique<GameClient>("127.0.0.1", server_->Port());
}

}  // namespace dh::test
