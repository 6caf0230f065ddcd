#pragma once
// Where the leaderboard server is. The address the run was given (--leaderboard, else the
// DUELHALL_LEADERBOARD_URL variable) wins; without one the game uses the address shipped in
// content/leaderboard.json. Every request is this origin followed by a fixed path.
#include <string>
#include <string_view>

namespace dh {

class LBServerAddress {
public:
    static constexpr const char* ContentFile = "leaderboard.json";

    // The base address without a trailing "/"; "" (after a log line) when there is none.
    static std::string Base();
    // Base() followed by `path` ("/inapp/toplist.php").
    static std::string UrlFor(std::string_view path);
    // The "baseUrl" of a leaderboard.json text, trimmed; "" with `error` set when the text is not
    // such a file.
    static std::string FromContent(std::string_view json, std::string& error);
    // Spaces and trailing "/" removed.
    static std::string Normalised(std::string_view address);
};

}  // namespace dh
