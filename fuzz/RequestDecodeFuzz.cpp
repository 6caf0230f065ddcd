// Feeds arbitrary bytes to everything that decodes a request from outside: the upload form with
// its nested RankField, the progress upload's form, the own-rank query, percent-decoding, and the name
// clean-up of the answers. Beyond the sanitizers' findings it stops on any broken promise of the decoders: an
// accepted upload outside the limits, an answer line that a name could split, an encoding that
// does not decode back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FormCodec.h"
#include "ResponseText.h"
#include "UploadDecoder.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::string GameBody(const dh::PlayerRecord& record) {
    using dh::FormCodec;
    std::string field = "id=" + FormCodec::Encode(record.id) +
                        "&username=" + FormCodec::Encode(record.username) +
                        "&score=" + std::to_string(record.score) +
                        "&profileImageNumber=" + std::to_string(record.profileImageNumber);
    return "RankField=" + FormCodec::Encode(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dh;
    std::string_view input(reinterpret_cast<const char*>(data), size);

    auto upload = UploadDecoder::DecodeUpdateBody(input);
    Require(upload.record.has_value() != !upload.error.empty(),
            "an upload is either decoded or has a reason");
    if (upload.record) {
        const PlayerRecord& record = *upload.record;
        Require(size <= UploadDecoder::MaxBodyBytes, "body limit");
        Require(UploadDecoder::IsValidId(record.id), "id of 1 to 20 digits");
        Require(record.score >= 0, "score not negative");
        Require(record.profileImageNumber >= 0 && record.profileImageNumber <= 255, "avatar number 0 to 255");
        auto codePoints = UploadDecoder::CountCodePoints(record.username);
        Require(codePoints && *codePoints <= UploadDecoder::MaxNameCodePoints,
                "name of valid UTF-8, 24 at most");

        std::string line = ResponseText::TopList({TopEntry{1, record}});
        size_t equals = 0;
        for (char c : line) {
            Require(c != '\n' && c != '\r', "a top-list line holds no line break");
            equals += c == '=';
        }
        Require(equals == 3, "a top-list line has exactly four fields");

        // What the game would send for this record decodes to the same record.
        auto again = UploadDecoder::DecodeUpdateBody(GameBody(record));
        Require(again.record && *again.record == record, "the game's encoding decodes back");
    }

    auto progress = UploadDecoder::DecodeProgressBody(input);
    Require(progress.id.has_value() != !progress.error.empty(),
            "a progress upload is either decoded or has a reason");
    if (progress.id) {
        Require(size <= UploadDecoder::MaxProgressBodyBytes, "progress body limit");
        Require(UploadDecoder::IsValidId(*progress.id), "progress id of 1 to 20 digits");
        Require(!progress.event.empty(), "an event is never empty");
        for (std::string_view text : {std::string_view(progress.event), std::string_view(progress.start)}) {
            for (char c : text) {
                Require(c == '\n' || (c >= ' ' && c <= '~'),
                        "event texts are printable ASCII and line feeds");
            }
        }
    }

    auto rank = UploadDecoder::DecodeRankQuery(input);
    if (rank.id) {
        Require(UploadDecoder::IsValidId(*rank.id), "own-rank id of 1 to 20 digits");
    }

    auto decoded = FormCodec::Decode(FormCodec::Encode(input));
    Require(decoded && *decoded == input, "Encode then Decode is the identity");

    auto pairs = FormCodec::ParsePairs(input);
    if (pairs.pairs) {
        for (size_t i = 0; i < pairs.pairs->size(); ++i) {
            for (size_t k = i + 1; k < pairs.pairs->size(); ++k) {
                Require((*pairs.pairs)[i].first != (*pairs.pairs)[k].first, "no key twice");
            }
        }
    }

    std::string safe = ResponseText::SafeName(input);
    for (size_t i = 0; i < safe.size(); ++i) {
        auto c = static_cast<unsigned char>(safe[i]);
        Require(c != '=' && c >= 0x20 && c != 0x7f, "a shown name holds no field or line separator");
    }
    return 0;
}
