#include "Ownership.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "LeaderboardStore.h"

namespace dh {

namespace {

bool SameVerifier(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr char Hex[] = "0123456789abcdef";

int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

bool Ownership::IsValidSecret(std::string_view secret) {
    return secret.size() >= MinSecretDigits && secret.size() <= MaxSecretDigits &&
           std::all_of(secret.begin(), secret.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string Ownership::VerifierOf(std::string_view id, std::string_view secret) {
    // The id is part of the hash so that one verifier says nothing about any other id's, and
    // the label keeps this hash apart from any other use of the same bytes.
    static constexpr char Label[] = "duelhall owner verifier 1";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const unsigned char zero = 0;
    bool done = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                EVP_DigestUpdate(context, Label, sizeof(Label)) == 1 &&
                EVP_DigestUpdate(context, id.data(), id.size()) == 1 &&
                EVP_DigestUpdate(context, &zero, 1) == 1 &&
                EVP_DigestUpdate(context, secret.data(), secret.size()) == 1 &&
                EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    if (!done) {
        // Without a hash nothing can be proven; an empty verifier matches no stored one.
        return {};
    }
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 15];
    }
    return text;
}

Ownership::Verdict Ownership::Judge(std::string_view id, std::string_view secret, std::string_view bound) {
    if (bound.empty()) {
        return Verdict::Open;
    }
    if (secret.empty()) {
        return Verdict::Refused;
    }
    std::string verifier = VerifierOf(id, secret);
    return !verifier.empty() && SameVerifier(verifier, bound) ? Verdict::Proven : Verdict::Refused;
}

Ownership::Verdict Ownership::Check(LeaderboardStore& store, std::string_view id, std::string_view secret) {
    auto bound = store.OwnerVerifier(id);
    return bound ? Judge(id, secret, *bound) : Verdict::Unavailable;
}

std::optional<Ownership::Verdict> Ownership::CheckKnown(LeaderboardStore& store, std::string_view id,
                                                        std::string_view secret) {
    auto bound = store.KnownOwnerVerifier(id);
    if (!bound) {
        return std::nullopt;
    }
    return Judge(id, secret, *bound);
}

Ownership::Verdict Ownership::Bind(LeaderboardStore& store, std::string_view id, std::string_view secret) {
    std::string verifier = VerifierOf(id, secret);
    if (verifier.empty()) {
        return Verdict::Unavailable;
    }
    auto bound = store.BindOwner(id, verifier);
    if (!bound) {
        return Verdict::Unavailable;
    }
    return SameVerifier(verifier, *bound) ? Verdict::Proven : Verdict::Refused;
}

VerifierCache::VerifierCache(size_t capacity)
    : entries_(std::max<size_t>(2, capacity + capacity % 2)), locks_(new std::mutex[LockCount]) {}

size_t VerifierCache::Pair(std::string_view id) const {
    return std::hash<std::string_view>{}(id) % (entries_.size() / 2) * 2;
}

std::optional<std::string> VerifierCache::Find(std::string_view id) {
    if (id.empty() || id.size() > MaxIdBytes) {
        return std::nullopt;
    }
    size_t pair = Pair(id);
    std::lock_guard lock(locks_[pair / 2 % LockCount]);
    for (size_t place = pair; place < pair + 2; ++place) {
        const Entry& entry = entries_[place];
        if (entry.idLength == id.size() && std::memcmp(entry.id, id.data(), id.size()) == 0) {
            std::string text(64, '0');
            for (size_t i = 0; i < 32; ++i) {
                text[2 * i] = Hex[entry.verifier[i] >> 4];
                text[2 * i + 1] = Hex[entry.verifier[i] & 15];
            }
            return text;
        }
    }
    return std::nullopt;
}

void VerifierCache::Remember(std::string_view id, std::string_view verifier) {
    if (id.empty() || id.size() > MaxIdBytes || verifier.size() != 64) {
        return;
    }
    uint8_t bytes[32];
    for (size_t i = 0; i < 32; ++i) {
        int high = HexDigit(verifier[2 * i]);
        int low = HexDigit(verifier[2 * i + 1]);
        if (high < 0 || low < 0) {
            return;
        }
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    size_t pair = Pair(id);
    std::lock_guard lock(locks_[pair / 2 % LockCount]);
    size_t place = pair;
    for (size_t candidate = pair; candidate < pair + 2; ++candidate) {
        const Entry& entry = entries_[candidate];
        if (entry.idLength == id.size() && std::memcmp(entry.id, id.data(), id.size()) == 0) {
            return;  // a binding does not change
        }
    }
    if (entries_[pair].idLength != 0 && (entries_[pair + 1].idLength == 0 || entries_[pair].newer)) {
        place = pair + 1;
    }
    Entry& entry = entries_[place];
    entry.idLength = static_cast<uint8_t>(id.size());
    std::memcpy(entry.id, id.data(), id.size());
    std::memcpy(entry.verifier, bytes, sizeof bytes);
    entry.newer = 1;
    entries_[place == pair ? pair + 1 : pair].newer = 0;
}

}  // namespace dh
