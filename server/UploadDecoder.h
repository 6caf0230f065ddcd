#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PlayerRecord.h"

namespace dh {

// Turns what the game sends into checked values: the form body of a rank upload and the query of
// an own-rank request. Everything the board later stores or answers has passed through here, so
// the limits below are the board's whole input contract.
class UploadDecoder {
public:
    static constexpr size_t MaxBodyBytes = 4096;
    static constexpr size_t MaxIdDigits = 20;
    static constexpr size_t MaxNameCodePoints = 24;
    static constexpr int64_t MaxScore = 2147483647;
    static constexpr int64_t MaxProfileImageNumber = 255;

    struct UploadResult {
        std::optional<PlayerRecord> record;
        // The owner's secret when the upload carries one ("" otherwise); never stored or logged.
        std::string secret;
        std::string error;
    };

    // A progress upload's form: far larger than a rank update, as a battle's event lists every press.
    static constexpr size_t MaxProgressBodyBytes = 64 * 1024;

    struct ProgressResult {
        std::optional<std::string> id;
        std::string secret;  // never stored or logged
        std::string event;
        std::string start;  // "" when the game sends none
        std::string error;
    };

    struct IdResult {
        std::optional<std::string> id;
        std::string error;
    };

    // Decodes a URL-encoded form holding the field "RankField" whose value is itself
    // "id=..&username=..&score=..&profileImageNumber=.." with percent-encoded values, and
    // "&secret=.." from games that own their id (Ownership).
    static UploadResult DecodeUpdateBody(std::string_view body);

    // Decodes the form of a progress upload: "id", "secret" (required: only a game that owns its
    // id sends events), "event" (one event text) and "start" (the game's starting point, until the
    // board has accepted one of its events). Texts are printable ASCII and line feeds only; the
    // replay checks their shape.
    static ProgressResult DecodeProgressBody(std::string_view body);

    // Decodes the query string (without "?") of an own-rank request: "id=<digits>".
    static IdResult DecodeRankQuery(std::string_view query);

    static bool IsValidId(std::string_view id);

    // A plain decimal number (digits only, no sign) not above max.
    static std::optional<int64_t> ParseNumber(std::string_view text, int64_t max);

    // The number of code points of strictly valid UTF-8 (no overlong forms, no surrogates, nothing
    // above U+10FFFF); nullopt for anything else.
    static std::optional<size_t> CountCodePoints(std::string_view text);
};

}  // namespace dh
