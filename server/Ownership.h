#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // The same from what the store knows without a read from its disk or network
    // (LeaderboardStore::KnownOwnerVerifier): nullopt when that is not enough to tell.
    static std::optional<Verdict> CheckKnown(LeaderboardStore& store, std::string_view id,
                                             std::string_view secret);
    // Binds an open id to secret (not ""). Proven once bound to it; Refused when another upload
    // bound it first with another secret.
    static Verdict Bind(LeaderboardStore& store, std::string_view id, std::string_view secret);

private:
    static Verdict Judge(std::string_view id, std::string_view secret, std::string_view bound);
};

// Verifiers of bound ids that the store has read or written lately, so that the next upload of
// the same player is checked without a read. A binding is for good (the first one wins and none
// is ever undone), so whatever is found here is true on every server of a board, however long ago
// it was remembered; what is not here says nothing, as another server may have bound the id since.
// Its memory is fixed: `capacity` places of EntryBytes each, taken when made. An id has two
// places it may be kept in; a newcomer takes the one filled longer ago, so the cache keeps the
// players who upload now. Safe from many threads at once.
class VerifierCache {
public:
    static constexpr size_t EntryBytes = 56;

    explicit VerifierCache(size_t capacity);

    // The verifier (64 hexadecimal digits) id is bound to, when remembered.
    std::optional<std::string> Find(std::string_view id);
    // verifier: as Ownership::VerifierOf makes it. Anything else is not remembered.
    void Remember(std::string_view id, std::string_view verifier);

    size_t Capacity() const { return entries_.size(); }
    size_t Bytes() const { return entries_.size() * sizeof(Entry); }

private:
    static constexpr size_t MaxIdBytes = 20;
    static constexpr size_t LockCount = 256;
    struct Entry {
        uint8_t idLength = 0;  // 0: empty
        char id[MaxIdBytes];
        uint8_t verifier[32];
        uint8_t newer = 0;  // the one of its pair filled last
        uint8_t padding[2];
    };
    static_assert(sizeof(Entry) == EntryBytes);

    // The first of the id's two places.
    size_t Pair(std::string_view id) const;

    std::vector<Entry> entries_;
    std::unique_ptr<std::mutex[]> locks_;  // a pair's lock: its number modulo LockCount
};

}  // namespace dh
