#pragma once

#include <memory>
#include <string>

#include "LeaderboardStore.h"
#include "Settings.h"

namespace dh {

// Picks and opens the store the settings name: the embedded SQLite board in the data folder, or
// the shared Redis board.
class StoreFactory {
public:
    static std::unique_ptr<LeaderboardStore> Open(const Settings& settings, std::string& error);
};

}  // namespace dh
