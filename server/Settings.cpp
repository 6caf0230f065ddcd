/*
 * Turns environment variables and command-line flags into one Settings value, driven by a single
 * table of options. Parse starts from the member defaults, applies the variables and then the
 * arguments through the same table entries, and stops at the first error or request for help.
 * HelpText and Table read the same entries, so a new option needs one entry here and a field to
 * hold it. Parse judges each setting alone; Refusal judges combinations and must be asked
 * separately, once everything is parsed.
 */
#include "Settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <optional>

namespace dh {

namespace {

// Matches exact lower-case words only: "ON" or an empty text gives nullopt, which SetSwitch turns
// into an error.
std::optional<bool> ParseSwitch(const std::string& text) {
    for (const char* yes : {"1", "yes", "on", "true"}) {
        if (text == yes) {
            return true;
        }
    }
    for (const char* no : {"0", "no", "off", "false"}) {
        if (text == no) {
            return false;
        }
    }
    return std::nullopt;
}

// Takes plain decimal digits only. On failure value may already hold a number above max, so
// callers pass a local variable and copy it only on success.
bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "12x" parses as 12 but stops before the x. A number too
    // large for 64 bits comes back as an error in ec.
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// Sets a count from `low` to `high`, or says what the flag wants.
template <class T>
std::string SetCount(T& field, const std::string& value, uint64_t low, uint64_t high, const char* flag) {
    uint64_t number = 0;
    // For --top, 0 parses but lies below the low bound of 1, so the answer is "--top wants a
    // number from 1 to 10000" and the field keeps its value.
    if (!ParseCount(value, high, number) || number < low) {
        return std::string(flag) + " wants a number from " + std::to_string(low) + " to " +
               std::to_string(high);
    }
    // The cast loses nothing as long as high fits T, so check the field's type when raising a
    // bound.
    field = static_cast<T>(number);
    return {};
}

std::string SetSwitch(bool& field, const std::string& value, const char* flag) {
    auto on = ParseSwitch(value);
    if (!on) {
        return std::string(flag) + " wants on or off";
    }
    field = *on;
    return {};
}

// Every setting once: its flag, its variable, its default as --help and SERVER.md show it (the
// value itself is the member's initialiser in Settings.h), what it means, and how it is read.
// --help, the parser and a test against SERVER.md's table all read this table.
struct Option {
    const char* flag;
    const char* value;  // the word --help shows after the flag; nullptr for a switch
    const char* env;
    const char* defaultText;
    const char* meaning;
    // Returns an empty string on success, else the message for the user with the field left as it
    // was. It is a plain function pointer, so the lambdas below cannot capture anything and get
    // the settings passed in.
    std::string (*apply)(Settings& settings, const std::string& value);
};

const Option Options[] = {
    {"--listen", "HOST:PORT", "DUELHALL_LB_LISTEN", "127.0.0.1:8443",
     "address to listen on ([::1]:8443 for IPv6; port 0 picks a free one)",
     [](Settings& s, const std::string& v) -> std::string {
         return Settings::ParseListen(v, s.listenHost, s.listenPort)
                    ? ""
                    : "--listen wants HOST:PORT, got \"" + v + "\"";
     }},
    {"--data-dir", "DIR", "DUELHALL_LB_DATA_DIR",
     "$XDG_DATA_HOME/duelhall-leaderboard, else ~/.local/share/duelhall-leaderboard",
     "folder of the embedded store",
     [](Settings& s, const std::string& v) -> std::string {
         if (v.empty()) {
             return "--data-dir wants a folder";
         }
         s.dataDir = v;
         return {};
     }},
    {"--store", "URL", "DUELHALL_LB_STORE", "sqlite",
     "sqlite, or redis://HOST:PORT[/DB] for a board shared by several servers",
     [](Settings& s, const std::string& v) -> std::string {
         // Only the prefix is checked here, the same one UsesRedis() looks for; host, port and
         // database are passed on unread. An empty value is accepted and means the embedded store.
         if (!v.empty() && v != "sqlite" && v.rfind("redis://", 0) != 0) {
             return "--store wants sqlite or redis://HOST:PORT";
         }
         s.store = v;
         return {};
     }},
    {"--tls-cert", "FILE", "DUELHALL_LB_TLS_CERT", "none", "PEM certificate (chain) for HTTPS",
     [](Settings& s, const std::string& v) -> std::string {
         s.tlsCert = v;
         return {};
     }},
    {"--tls-key", "FILE", "DUELHALL_LB_TLS_KEY", "none", "PEM private key for HTTPS",
     [](Settings& s, const std::string& v) -> std::string {
         s.tlsKey = v;
         return {};
     }},
    {"--top", "N", "DUELHALL_LB_TOP", "10", "top-list length (1 to 10000); match the game's number of rows",
     [](Settings& s, const std::string& v) { return SetCount(s.top, v, 1, Settings::MaxTop, "--top"); }},
    {"--rate-limit-id", "N", "DUELHALL_LB_RATE_LIMIT_ID", "30",
     "rank updates a minute per player id; 0 turns it off",
     [](Settings& s, const std::string& v) {
         return SetCount(s.rateLimitId, v, 0, 1000000, "--rate-limit-id");
     }},
    {"--rate-limit-address", "N", "DUELHALL_LB_RATE_LIMIT_ADDRESS", "6000",
     "requests a minute per client address (IPv6: per /64); 0 turns it off",
     [](Settings& s, const std::string& v) {
         return SetCount(s.rateLimitAddress, v, 0, 1000000000, "--rate-limit-address");
     }},
    {"--rate-limit-address-burst", "N", "DUELHALL_LB_RATE_LIMIT_ADDRESS_BURST", "a sixth of the rate",
     "requests at once per client address",
     [](Settings& s, const std::string& v) {
         // The lower bound is 1 because 0 in this field stands for "derive it from the rate"; that
         // default is kept by leaving the option out.
         return SetCount(s.rateLimitAddressBurst, v, 1, 1000000000, "--rate-limit-address-burst");
     }},
    {"--rate-limit-new-ids", "N", "DUELHALL_LB_RATE_LIMIT_NEW_IDS", "300",
     "players new to the board a minute per client address; 0 turns it off",
     [](Settings& s, const std::string& v) {
         return SetCount(s.rateLimitNewIds, v, 0, 1000000, "--rate-limit-new-ids");
     }},
    {"--rate-limit-new-ids-total", "N", "DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL", "3000",
     "players new to the board a minute from all addresses; 0 turns it off",
     [](Settings& s, const std::string& v) {
         return SetCount(s.rateLimitNewIdsTotal, v, 0, 1000000, "--rate-limit-new-ids-total");
     }},
    {"--score-jump-check", "on|off", "DUELHALL_LB_SCORE_JUMP_CHECK", "on",
     "refuse scores that rise faster than play can raise them",
     [](Settings& s, const std::string& v) { return SetSwitch(s.scoreJumpCheck, v, "--score-jump-check"); }},
    {"--rate-limit-progress", "N", "DUELHALL_LB_RATE_LIMIT_PROGRESS", "300",
     "progress events a minute per player id; 0 turns it off",
     [](Settings& s, const std::string& v) {
         return SetCount(s.rateLimitProgress, v, 0, 1000000, "--rate-limit-progress");
     }},
    {"--scores", "verified|reported", "DUELHALL_LB_SCORES", "the board's own; verified for a new board",
     "rank only replayed progress (verified) or the rank updates' scores (reported); a board keeps its mode",
     [](Settings& s, const std::string& v) -> std::string {
         auto mode = ParseScoreMode(v);
         if (!mode) {
             return "--scores wants verified or reported";
         }
         s.scores = *mode;
         return {};
     }},
    {"--replay-threads", "N", "DUELHALL_LB_REPLAY_THREADS", "one per processor",
     "threads that replay progress events",
     [](Settings& s, const std::string& v) {
         // Here too 0 cannot be given: it is the field's own mark for one thread per processor.
         return SetCount(s.replayThreads, v, 1, 1024, "--replay-threads");
     }},
    {"--content-dir", "DIR", "DUELHALL_LB_CONTENT_DIR", "the installed game content",
     "the game's content folder the replays decide with (it must be the players' game's)",
     [](Settings& s, const std::string& v) -> std::string {
         if (v.empty()) {
             return "--content-dir wants a folder";
         }
         s.contentDir = v;
         return {};
     }},
    {"--threads", "N", "DUELHALL_LB_THREADS", "64",
     "worker threads for work that may wait: Redis calls, the health commit, web files",
     [](Settings& s, const std::string& v) { return SetCount(s.threads, v, 1, 4096, "--threads"); }},
    {"--max-connections", "N", "DUELHALL_LB_MAX_CONNECTIONS", "10000", "open connections in all",
     [](Settings& s, const std::string& v) {
         return SetCount(s.maxConnections, v, 1, 1000000, "--max-connections");
     }},
    {"--max-connections-per-address", "N", "DUELHALL_LB_MAX_CONNECTIONS_PER_ADDRESS", "64",
     "open connections from one client address (IPv6: per /64)",
     [](Settings& s, const std::string& v) {
         return SetCount(s.maxConnectionsPerAddress, v, 1, 1000000, "--max-connections-per-address");
     }},
    {"--admin-listen", "HOST:PORT", "DUELHALL_LB_ADMIN_LISTEN", "none",
     "serve /healthz and /metrics here only (plain http only on loopback, like --listen)",
     [](Settings& s, const std::string& v) -> std::string {
         return Settings::ParseListen(v, s.adminHost, s.adminPort)
                    ? ""
                    : "--admin-listen wants HOST:PORT, got \"" + v + "\"";
     }},
    {"--log-level", "L", "DUELHALL_LB_LOG_LEVEL", "info", "error, warn, info or debug (one line per request)",
     [](Settings& s, const std::string& v) -> std::string {
         auto level = ServerLog::ParseLevel(v);
         if (!level) {
             return "--log-level wants error, warn, info or debug";
         }
         s.logLevel = *level;
         return {};
     }},
    {"--web-root", "DIR", "DUELHALL_LB_WEB_ROOT", "none",
     "folder of the built web game, served at / next to the board's paths",
     [](Settings& s, const std::string& v) -> std::string {
         s.webRoot = v;
         return {};
     }},
    {"--cross-origin-isolation", nullptr, "DUELHALL_LB_CROSS_ORIGIN_ISOLATION", "off",
     "send the isolation headers (COOP/COEP) a web build that uses threads needs; its variable takes on or "
     "off",
     [](Settings& s, const std::string& v) {
         return SetSwitch(s.crossOriginIsolation, v, "--cross-origin-isolation");
     }},
};

// Needs the exact flag, without "=value". --help is not in the table, so Parse has to handle it
// before it comes here.
const Option* Find(const std::string& flag) {
    for (const Option& option : Options) {
        if (flag == option.flag) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<Settings::Documented> Settings::Table() {
    std::vector<Documented> rows;
    for (const Option& option : Options) {
        // A switch has a null value word, and building a std::string from a null pointer is
        // undefined, so it becomes an empty string.
        rows.push_back({option.flag, option.value ? option.value : "", option.env, option.defaultText});
    }
    return rows;
}

SettingsParseResult Settings::Parse(const std::vector<std::string>& args, const EnvReader& env) {
    SettingsParseResult result;
    Settings settings;
    // Set before any option is applied, so that --data-dir or its variable simply replaces it.
    settings.dataDir = DefaultDataDir(env);
    // Not an entry in Options, so there is no flag for it and Table does not list it; HelpText
    // mentions it in its closing text.
    if (const char* password = env("DUELHALL_LB_REDIS_PASSWORD")) {
        settings.redisPassword = password;
    }

    // Environment first, then flags over it, through one setter so both mean the same.
    auto apply = [&](const std::string& flag, const std::string& value) -> std::string {
        const Option* option = Find(flag);
        // The unknown case is reached only by the "--flag=value" form: the other form is looked up
        // before its value is taken, and the variables loop passes flags from the table itself.
        return option ? option->apply(settings, value) : "unknown option " + flag;
    };

    for (const Option& option : Options) {
        // A variable that is set but empty still counts as given: an empty count, for example, is
        // an error and not the default.
        if (const char* value = env(option.env)) {
            std::string error = apply(option.flag, value);
            if (!error.empty()) {
                // The variable's name goes in front because the message itself speaks of the flag.
                // Parsing ends here, before any argument is read, even if a flag would have
                // replaced the bad value.
                result.error = std::string(option.env) + ": " + error;
                return result;
            }
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            // Leaves result.settings empty, so whatever was applied before --help is dropped.
            return result;
        }
        std::string flag = arg;
        std::string value;
        // Splits at the first "=", so a value may contain more of them: "--web-root=/a=b" gives
        // the folder /a=b. "--top=" gives an empty value, which the option's own check then
        // judges.
        if (size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            flag = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        } else {
            const Option* known = Find(flag);
            if (!known) {
                result.error = "unknown option " + arg;
                return result;
            }
            // A bare switch never takes the next argument: "--cross-origin-isolation off" turns it
            // on and then fails on "off" as an unknown option. Turning it off takes
            // "--cross-origin-isolation=off".
            if (known->value == nullptr) {
                value = "on";
            } else if (i + 1 >= args.size()) {
                result.error = arg + " needs a value";
                return result;
            } else {
                // The increment steps over the value so that the loop does not read it as a flag.
                // Whatever comes next is taken, even if it starts with "--".
                value = args[++i];
            }
        }
        // A flag given twice is applied twice, so the last one wins.
        std::string error = apply(flag, value);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    }
    // Filled in only here, so a result with settings has neither an error nor a help request.
    result.settings = std::move(settings);
    return result;
}

std::string Settings::HelpText() {
    std::string text =
        "Usage: duelhall-leaderboard [OPTIONS]\n"
        "Serves the Duelhall leaderboard: /inapp/u.php, /inapp/updatedb.php, /inapp/progress.php,\n"
        "/inapp/toplist.php and /inapp/getrank.php, and /healthz and /metrics for operators. Plain http is "
        "served only on a\n"
        "loopback address; anywhere else give --tls-cert and --tls-key.\n\n"
        "Options (each also read from the environment variable shown):\n";
    for (const Option& option : Options) {
        std::string flag =
            std::string("  ") + option.flag + (option.value ? std::string(" ") + option.value : "");
        // Meanings start at column 34. "  --top N" is 9 characters and gets 25 spaces; a flag text
        // of 34 or more still gets one space, so it never runs into its meaning.
        flag.resize(std::max<size_t>(flag.size() + 1, 34), ' ');
        text += flag + option.meaning + "\n" + std::string(34, ' ') + "default " + option.defaultText + " [" +
                option.env + "]\n";
    }
    text +=
        "  --help                          this text\n\n"
        "DUELHALL_LB_REDIS_PASSWORD (environment only): password sent to Redis with AUTH.\n"
        "SIGTERM or SIGINT stops the server after the requests in progress.\n";
    return text;
}

// Splits the text without resolving the host. Port 0 is allowed, while an empty host or port is
// not. On failure host and port keep their old values.
bool Settings::ParseListen(const std::string& text, std::string& host, int& port) {
    std::string hostPart;
    std::string portPart;
    if (!text.empty() && text.front() == '[') {
        // In "[::1]:8443" the bracket closes at index 4, so the host is the 3 characters from
        // index 1 and the port starts at index 6. The brackets are not kept, which is the form
        // inet_pton needs in IsLoopbackHost.
        size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        // A second colon means an IPv6 address without brackets, where "::1:8443" could be an
        // address alone or an address and a port, so it is refused.
        if (colon == std::string::npos || text.find(':') != colon) {
            return false;
        }
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
    }
    uint64_t number = 0;
    if (hostPart.empty() || !ParseCount(portPart, 65535, number)) {
        return false;
    }
    host = hostPart;
    port = static_cast<int>(number);
    return true;
}

// Looks nothing up: a host name other than "localhost" is not loopback here, whatever it resolves
// to.
bool Settings::IsLoopbackHost(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

std::string Settings::Refusal() const {
    // Has to come first: UsesTls() is already true with only one of the two files set. Past this
    // check it means both are.
    if (tlsCert.empty() != tlsKey.empty()) {
        return "HTTPS needs both --tls-cert and --tls-key";
    }
    // An empty admin host means no separate admin address, so there is nothing to check.
    if (!adminHost.empty() && !UsesTls() && !IsLoopbackHost(adminHost)) {
        return "refusing to serve plain http on the admin address " + adminHost +
               ": give --tls-cert and --tls-key, or use a loopback address";
    }
    if (!UsesTls() && !IsLoopbackHost(listenHost)) {
        return "refusing to serve plain http on " + listenHost +
               ": players' uploads would cross the network unencrypted; give --tls-cert and --tls-key, "
               "or listen on a loopback address (127.0.0.1, ::1) behind a TLS proxy";
    }
    return {};
}

std::filesystem::path Settings::DefaultDataDir(const EnvReader& env) {
    const char* xdg = env("XDG_DATA_HOME");
    // Only an absolute path counts; an unset, empty or relative value falls through to HOME, which
    // is held to the same rule.
    if (xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "duelhall-leaderboard";
    }
    const char* home = env("HOME");
    if (home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".local/share/duelhall-leaderboard";
    }
    // A relative path, so without either variable the data lands under the directory the server
    // was started in.
    return "leaderboard-data";
}

}  // namespace dh
