/*
 * Turns request bodies and query strings into typed results, stopping at the first check that
 * fails with a reason in `error`. Each decoder bounds or parses the text, looks up its fields,
 * checks every value and only then fills in the record or id, so a result holding one has passed
 * all the checks. The helpers for ids, numbers and UTF-8 keep no state and answer with false or
 * nullopt instead of throwing on bad text.
 */
#include "UploadDecoder.h"

#include "FormCodec.h"
#include "Ownership.h"

namespace dh {

// The value of RankField is itself a form, so the body goes through ParsePairs twice: once for the
// outer pairs, once for the player's fields.
UploadDecoder::UploadResult UploadDecoder::DecodeUpdateBody(std::string_view body) {
    UploadResult result;
    // The limit applies to the body still encoded, before any parsing work: 4096 bytes pass, 4097
    // do not. The message spells the number out and has to change with MaxBodyBytes.
    if (body.size() > MaxBodyBytes) {
        result.error = "body larger than 4096 bytes";
        return result;
    }
    auto form = FormCodec::ParsePairs(body);
    if (!form.pairs) {
        result.error = "form: " + form.error;
        return result;
    }
    const std::string* rankField = FormCodec::Find(*form.pairs, "RankField");
    if (rankField == nullptr) {
        result.error = "no RankField in the form";
        return result;
    }
    auto fields = FormCodec::ParsePairs(*rankField);
    if (!fields.pairs) {
        result.error = "RankField: " + fields.error;
        return result;
    }
    const std::string* id = FormCodec::Find(*fields.pairs, "id");
    const std::string* username = FormCodec::Find(*fields.pairs, "username");
    const std::string* score = FormCodec::Find(*fields.pairs, "score");
    const std::string* avatar = FormCodec::Find(*fields.pairs, "profileImageNumber");
    if (id == nullptr || username == nullptr || score == nullptr || avatar == nullptr) {
        result.error = "RankField lacks one of id, username, score, profileImageNumber";
        return result;
    }
    if (!IsValidId(*id)) {
        result.error = "id is not 1 to 20 digits";
        return result;
    }
    // MaxScore is the largest int32_t, which is what lets the cast into the record below keep the
    // value.
    auto scoreValue = ParseNumber(*score, MaxScore);
    if (!scoreValue) {
        result.error = "score is not an integer from 0 to 2147483647";
        return result;
    }
    auto avatarValue = ParseNumber(*avatar, MaxProfileImageNumber);
    if (!avatarValue) {
        result.error = "profileImageNumber is not an integer from 0 to 255";
        return result;
    }
    // Length counts code points, not bytes: 24 characters of four bytes each make 96 bytes and
    // still pass. An empty name counts 0 and passes too.
    auto codePoints = CountCodePoints(*username);
    if (!codePoints) {
        result.error = "username is not valid UTF-8";
        return result;
    }
    if (*codePoints > MaxNameCodePoints) {
        result.error = "username longer than 24 characters";
        return result;
    }
    // A missing secret is no error and leaves "" in the result, but one that is present and
    // malformed refuses the whole upload.
    const std::string* secret = FormCodec::Find(*fields.pairs, "secret");
    if (secret != nullptr && !Ownership::IsValidSecret(*secret)) {
        result.error = "secret is not 32 to 128 lowercase hexadecimal digits";
        return result;
    }
    if (secret != nullptr) {
        result.secret = *secret;
    }
    PlayerRecord record;
    record.id = *id;
    record.username = *username;
    record.score = static_cast<int32_t>(*scoreValue);
    record.profileImageNumber = static_cast<int>(*avatarValue);
    result.record = std::move(record);
    return result;
}

namespace {

// Accepts a line feed and the bytes from space to '~'. A byte above 0x7f fails whether char is
// signed (it is negative, so below ' ') or unsigned (it is above '~'). Empty text passes, so the
// caller must test for that itself.
bool IsEventText(std::string_view text) {
    for (char c : text) {
        if (c != '\n' && (c < ' ' || c > '~')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Unlike a rank upload this form is flat and its secret is required; only `start` may be left out.
UploadDecoder::ProgressResult UploadDecoder::DecodeProgressBody(std::string_view body) {
    ProgressResult result;
    if (body.size() > MaxProgressBodyBytes) {
        result.error = "body larger than " + std::to_string(MaxProgressBodyBytes) + " bytes";
        return result;
    }
    auto form = FormCodec::ParsePairs(body);
    if (!form.pairs) {
        result.error = "form: " + form.error;
        return result;
    }
    const std::string* id = FormCodec::Find(*form.pairs, "id");
    const std::string* secret = FormCodec::Find(*form.pairs, "secret");
    const std::string* event = FormCodec::Find(*form.pairs, "event");
    const std::string* start = FormCodec::Find(*form.pairs, "start");
    if (id == nullptr || secret == nullptr || event == nullptr) {
        result.error = "the form lacks one of id, secret, event";
        return result;
    }
    if (!IsValidId(*id)) {
        result.error = "id is not 1 to 20 digits";
        return result;
    }
    if (!Ownership::IsValidSecret(*secret)) {
        result.error = "secret is not 32 to 128 lowercase hexadecimal digits";
        return result;
    }
    // A `start` sent empty passes and gives the same "" as one not sent.
    if (event->empty() || !IsEventText(*event) || (start != nullptr && !IsEventText(*start))) {
        result.error = "event or start is empty or holds other than printable ASCII and line feeds";
        return result;
    }
    result.id = *id;
    result.secret = *secret;
    result.event = *event;
    if (start != nullptr) {
        result.start = *start;
    }
    return result;
}

UploadDecoder::IdResult UploadDecoder::DecodeRankQuery(std::string_view query) {
    IdResult result;
    auto pairs = FormCodec::ParsePairs(query);
    if (!pairs.pairs) {
        result.error = "query: " + pairs.error;
        return result;
    }
    const std::string* id = FormCodec::Find(*pairs.pairs, "id");
    if (id == nullptr) {
        result.error = "query lacks id";
        return result;
    }
    if (!IsValidId(*id)) {
        result.error = "id is not 1 to 20 digits";
        return result;
    }
    result.id = *id;
    return result;
}

// Ids stay text: "7" and "007" are both valid and differ, and 20 digits can exceed what a uint64_t
// holds.
bool UploadDecoder::IsValidId(std::string_view id) {
    if (id.empty() || id.size() > MaxIdDigits) {
        return false;
    }
    for (char c : id) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<int64_t> UploadDecoder::ParseNumber(std::string_view text, int64_t max) {
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Testing after every digit keeps the next multiplication small: with MaxScore the value
        // never passes 21474836479. With max 255, "256" goes 2, 25, 256 and is refused. A max near
        // the top of int64_t would lose this margin. Leading zeros are accepted.
        if (value > max) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<size_t> UploadDecoder::CountCodePoints(std::string_view text) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length;
        uint32_t codePoint;
        // The lead byte's high bits give the sequence length, and the mask keeps its payload bits.
        // A stray continuation byte (0x80 to 0xbf) or anything from 0xf8 up matches no case.
        if (byte < 0x80) {
            length = 1;
            codePoint = byte;
        } else if ((byte & 0xe0) == 0xc0) {
            length = 2;
            codePoint = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            codePoint = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return std::nullopt;
        }
        // Must precede the loop below, which reads length - 1 bytes past the lead byte.
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return std::nullopt;
            }
            // Each continuation byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. The
        // bytes c0 80 decode to 0, below 0x80, and are refused as overlong.
        static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10ffff ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            return std::nullopt;
        }
        i += length;
        ++count;
    }
    return count;
}

}  // namespace dh
