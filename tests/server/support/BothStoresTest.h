#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/GameClient.h"
#include "support/RedisTestServer.h"
#include "support/ServerUnderTest.h"

namespace dh::test {

enum class StoreKind { Sqlite, Redis };

// A fixture whose cases run once on the embedded SQLite board and once on the Redis board: a
// real server on 127.0.0.1 with a fresh data folder (or an emptied Redis), without rate limits,
// and a client that talks to it as the game does. Instantiate with BothStores().
class BothStoresTest : public ::testing::TestWithParam<StoreKind> {
public:
    // Settings for a test server: no rate limits, few threads, only errors logged.
    static Settings Unlimited();

protected:
    static void TearDownTestSuite() { redis_.reset(); }
    void SetUp() override;
    void TearDown() override;

    Settings BaseSettings() const;
    // What the board ranks: reported unless a fixture says otherwise (nullopt: the board's own).
    virtual std::optional<ScoreMode> Scores() const { return ScoreMode::Reported; }
    // What replays the server's progress uploads: none unless a fixture gives its own.
    virtual ProgressJudgeMaker Judges() const { return {}; }
    // (Re)starts the server on the same store; a restart keeps what the store holds.
    void StartServer(const Settings& settings);

    static inline std::unique_ptr<RedisTestServer> redis_;
    static inline int counter_ = 0;
    std::filesystem::path dataDir_;
    std::unique_ptr<ServerUnderTest> server_;
    std::unique_ptr<GameClient> client_;
};

#define DH_INSTANTIATE_FOR_BOTH_STORES(fixture)                                  \
    INSTANTIATE_TEST_SUITE_P(                                                    \
        Stores, fixture, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis), \
        [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Redis"; })

}  // namespace dh::test
