/*
 * Finds the server's base address and joins request paths to it. An address given to the run is
 * tried first and the JSON content file second; both pass through Normalised, so either can be
 * written with or without a closing slash. The result is not kept, so each UrlFor call looks it up
 * again and may log again.
 */
#include "game/leaderboard/LBServerAddress.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace dh {

std::string LBServerAddress::Normalised(std::string_view address) {
    const char* space = " \t\r\n";
    std::size_t first = address.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::string();
    std::size_t last = address.find_last_not_of(space);
    address = address.substr(first, last - first + 1);
    // Request paths bring their own leading "/", so a slash left here would be doubled in the
    // joined address.
    while (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    return std::string(address);
}

std::string LBServerAddress::FromContent(std::string_view json, std::string& error) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        error = e.what();
        return std::string();
    }
    // The object test comes first because indexing a value that is no object throws, and the
    // handler above catches only parse errors.
    if (!parsed.is_object() || !parsed.contains("baseUrl") || !parsed["baseUrl"].is_string()) {
        error = "line 1: expected an object with the string \"baseUrl\"";
        return std::string();
    }
    std::string base = Normalised(parsed["baseUrl"].get<std::string>());
    if (base.empty())
        error = "\"baseUrl\" is empty";
    return base;
}

std::string LBServerAddress::Base() {
    std::string given = Normalised(Runtime::Current().LeaderboardUrl());
    // Input made of blanks or slashes alone normalises to empty and falls through to the content
    // file.
    if (!given.empty())
        return given;
    std::optional<std::string> text = Runtime::Current().Texts().Read(ContentFile);
    if (!text) {
        Log::Write(std::string("leaderboard: no server address (no --leaderboard and no ") + ContentFile +
                   ")");
        return std::string();
    }
    std::string error;
    std::string base = FromContent(*text, error);
    if (base.empty())
        Log::Write(std::string("leaderboard: ") + ContentFile + ": " + error);
    return base;
}

std::string LBServerAddress::UrlFor(std::string_view path) {
    return Base() + std::string(path);
}

}  // namespace dh
