/*
 * Creates the saved id and its secret, and masks ids for the log. The id is made at early start,
 * only when the store holds none; the secret waits for the first call that asks for it.
 */
#include "game/leaderboard/IDSystem.h"

#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/system/SystemRandom.h"
#include "platform/system/UtcClock.h"

namespace dh {

std::string IDSystem::MakeId(std::int64_t unixSeconds, int drawn) {
    // Seconds 1700000000 and draw 1234 give "17000000001234"; seconds of -5 give "01234", with no
    // minus sign.
    return std::to_string(unixSeconds < 0 ? 0 : unixSeconds) + std::to_string(drawn < 0 ? 0 : drawn);
}

void IDSystem::EarlyStart() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    if (prefs.ReadString(saved::kId).empty()) {
        std::int64_t seconds = UtcClock::UnixSeconds(UtcClock::Now());
        prefs.WriteString(saved::kId, MakeId(seconds, Random::Range(999, 9999)));
    }
    Log::Write("Your ID " + ForLog(prefs.ReadString(saved::kId)));
}

std::string IDSystem::Secret(PreferenceStore& prefs) {
    std::string secret = prefs.ReadString(saved::kIdSecret);
    if (!secret.empty())
        return secret;
    constexpr std::size_t kSecretBytes = 16;
    secret = SystemRandom::Hex(kSecretBytes);
    // Nothing has been written yet, so the next call tries again.
    if (secret.empty())
        return secret;
    prefs.WriteString(saved::kIdSecret, secret);
    // A store that could not keep it would send a different secret next time, which the server
    // refuses: only the secret the store holds now is used.
    return prefs.ReadString(saved::kIdSecret);
}

std::string IDSystem::ForLog(const std::string& id) {
    constexpr std::size_t kShown = 4;
    // So short an id is masked whole, as its tail would be all of it.
    if (id.size() <= kShown)
        return std::string(id.size(), '*');
    return std::string(id.size() - kShown, '*') + id.substr(id.size() - kShown);
}

}  // namespace dh
