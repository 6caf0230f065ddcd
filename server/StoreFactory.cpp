/*
 * Turns the settings into one open store. A Redis address that does not parse ends in nullptr,
 * never in the SQLite board instead.
 */
#include "StoreFactory.h"

#include "RedisStore.h"
#include "SqliteStore.h"

namespace dh {

std::unique_ptr<LeaderboardStore> StoreFactory::Open(const Settings& settings, std::string& error) {
    if (settings.UsesRedis()) {
        auto address = RedisStore::ParseUrl(settings.store, error);
        if (!address) {
            return nullptr;
        }
        return RedisStore::Open(*address, settings.redisPassword, error);
    }
    return SqliteStore::Open(settings.dataDir, error);
}

}  // namespace dh
