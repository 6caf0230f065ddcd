#pragma once
// Gives the installation its leaderboard id, once: the seconds since 1970 in UTC followed by a
// drawn number from 999 to 9998, digits only. It must run before the first leaderboard request of
// a fresh install, and after the main menu's data step, whose one-time wipe would remove it.
#include <cstdint>
#include <string>

#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"

namespace dh {

class PreferenceStore;

class IDSystem : public Component {
public:
    // Makes "_id" when the store has none, then logs it.
    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kIdentity; }

    // The decimal seconds immediately followed by the decimal drawn number. Seconds before 1970
    // (a wrong clock) count as 0 and the count is not cut to 32 bits, so the id stays digits only
    // on every date.
    static std::string MakeId(std::int64_t unixSeconds, int drawn);
    // The id as log lines show it: anyone who knows an id can overwrite that player's record, so
    // the log keeps only its last four digits.
    static std::string ForLog(const std::string& id);

    // The id's secret: made once from the system's random source (128 bits) and saved under
    // "_idSecret" the first time it is asked for, the same ever after. The server binds the id to
    // it with the first upload that carries it, and takes changes of that id's record only with
    // it. "" when the system gives no random bytes; nothing is saved then. Never logged or shown.
    static std::string Secret(PreferenceStore& prefs);
};

}  // namespace dh
