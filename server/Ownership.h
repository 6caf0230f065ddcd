#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dh {

class LeaderboardStore;

// Who may change an id's record. The game binds its id to a secret of its own with its first
// upload that carries one; from then on only an upload that carries the same secret changes that
// record. The store keeps a verifier (a hash of the id and the secret), never the secret itself:
// a copy of the store does not let anyone upload as its players. Secrets are at least 128 random
// bits, so a plain hash is as hard to turn back as the secret is to guess.
class Ownership {
public:
    // A secret as the game sends it: 32 to 128 lowercase hexadecimal digits.
    static constexpr size_t MinSecretDigits = 32;
    static constexpr size_t MaxSecretDigits = 128;
    static bool IsValidSecret(std::string_view secret);

    // What the store keeps for an id bound to secret: 64 hexadecimal digits.
    static std::string VerifierOf(std::string_view id, std::string_view secret);

    enum class Verdict {
        Open,         // the id is bound to no one: any upload may change it
        Proven,       // bound, and the upload carries its secret
        Refused,      // bound, and the upload does not prove it
        Unavailable,  // the store could not answer
    };

    // Reads only. secret is "" for an upload that carries none.
    static Verdict Check(LeaderboardStore& store, std::string_view id, std::string_view secret);
    // Binds an open id to secret (not ""). Proven once bound to it; Refused when another upload
    // bound it first with another secret.
    static Verdict Bind(LeaderboardStore& store, std::string_view id, std::string_view secret);
};

}  // namespace dh
