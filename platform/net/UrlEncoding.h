#pragma once
// Percent-encoding of text for URLs and for application/x-www-form-urlencoded bodies, and back.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh {

class UrlEncoding {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX: safe inside a path segment
    // or a query value.
    static std::string EncodeComponent(std::string_view text);
    // The form flavour: as EncodeComponent, but a space becomes "+".
    static std::string EncodeFormValue(std::string_view text);
    // "name=value&name=value" with both sides form-encoded.
    static std::string EncodeForm(const Fields& fields);

    // Undoes %XX (and "+" as a space when plusIsSpace); nullopt for a broken escape such as
    // "%4" or "%G1".
    static std::optional<std::string> Decode(std::string_view text, bool plusIsSpace);
    // Splits a form body into its fields; nullopt when any part is badly escaped.
    static std::optional<Fields> DecodeForm(std::string_view body);
};

}  // namespace dh
