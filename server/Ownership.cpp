#include "Ownership.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

#include "LeaderboardStore.h"

namespace dh {

namespace {

bool SameVerifier(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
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
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 15];
    }
    return text;
}

Ownership::Verdict Ownership::Check(LeaderboardStore& store, std::string_view id, std::string_view secret) {
    auto bound = store.OwnerVerifier(id);
    if (!bound) {
        return Verdict::Unavailable;
    }
    if (bound->empty()) {
        return Verdict::Open;
    }
    if (secret.empty()) {
        return Verdict::Refused;
    }
    std::string verifier = VerifierOf(id, secret);
    return !verifier.empty() && SameVerifier(verifier, *bound) ? Verdict::Proven : Verdict::Refused;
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

}  // namespace dh
