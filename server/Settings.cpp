#include "Settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <optional>

namespace dh {

namespace {

struct Option {
    const char* flag;
    const char* env;
    const char* meaning;
    // A switch: given alone on the command line; its variable takes 1/0, yes/no, on/off, true/false.
    bool isSwitch = false;
};

const Option Options[] = {
    {"--listen", "DUELHALL_LB_LISTEN",
     "HOST:PORT to listen on (default 127.0.0.1:8443; port 0 picks a free one)"},
    {"--data-dir", "DUELHALL_LB_DATA_DIR",
     "folder of the embedded store (default $XDG_DATA_HOME/duelhall-leaderboard)"},
    {"--store", "DUELHALL_LB_STORE",
     "sqlite (default) or redis://HOST:PORT[/DB] for a board shared by several servers"},
    {"--tls-cert", "DUELHALL_LB_TLS_CERT", "PEM certificate (chain) for HTTPS"},
    {"--tls-key", "DUELHALL_LB_TLS_KEY", "PEM private key for HTTPS"},
    {"--top", "DUELHALL_LB_TOP", "length of the top list (default 10, at most 10000)"},
    {"--rate-limit-id", "DUELHALL_LB_RATE_LIMIT_ID",
     "rank updates a minute per player id (default 30, 0: no limit)"},
    {"--rate-limit-new-ids", "DUELHALL_LB_RATE_LIMIT_NEW_IDS",
     "players new to the board a minute per client address (default 300, 0: no limit)"},
    {"--rate-limit-new-ids-total", "DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL",
     "players new to the board a minute from all addresses (default 3000, 0: no limit)"},
    {"--score-jump-check", "DUELHALL_LB_SCORE_JUMP_CHECK",
     "on (default) or off: refuse scores that rise faster than play can raise them"},
    {"--rate-limit-address", "DUELHALL_LB_RATE_LIMIT_ADDRESS",
     "requests a minute per client address, IPv6 by its /64 (default 6000, 0: no limit)"},
    {"--rate-limit-address-burst", "DUELHALL_LB_RATE_LIMIT_ADDRESS_BURST",
     "requests at once per client address (default: ten seconds' worth of the rate)"},
    {"--threads", "DUELHALL_LB_THREADS",
     "worker threads for work that may wait: Redis calls, the health commit, web files (default 64)"},
    {"--max-connections", "DUELHALL_LB_MAX_CONNECTIONS", "open connections in all (default 10000)"},
    {"--max-connections-per-address", "DUELHALL_LB_MAX_CONNECTIONS_PER_ADDRESS",
     "open connections from one client address (default 64)"},
    {"--admin-listen", "DUELHALL_LB_ADMIN_LISTEN",
     "HOST:PORT for /healthz and /metrics only (default: they are served on --listen)"},
    {"--log-level", "DUELHALL_LB_LOG_LEVEL", "error, warn, info (default) or debug"},
    {"--web-root", "DUELHALL_LB_WEB_ROOT",
     "folder of the built web game, served at / next to the board's paths (default: none)"},
    {"--cross-origin-isolation", "DUELHALL_LB_CROSS_ORIGIN_ISOLATION",
     "send the isolation headers (COOP/COEP) a threaded web build needs", true},
};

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

bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

}  // namespace

SettingsParseResult Settings::Parse(const std::vector<std::string>& args, const EnvReader& env) {
    SettingsParseResult result;
    Settings settings;
    settings.dataDir = DefaultDataDir(env);
    if (const char* password = env("DUELHALL_LB_REDIS_PASSWORD")) {
        settings.redisPassword = password;
    }

    // Environment first, then flags over it, through one setter so both mean the same.
    auto apply = [&](const std::string& flag, const std::string& value) -> std::string {
        uint64_t number = 0;
        if (flag == "--listen") {
            if (!ParseListen(value, settings.listenHost, settings.listenPort)) {
                return "--listen wants HOST:PORT, got \"" + value + "\"";
            }
        } else if (flag == "--data-dir") {
            if (value.empty()) {
                return "--data-dir wants a folder";
            }
            settings.dataDir = value;
        } else if (flag == "--store") {
            if (!value.empty() && value != "sqlite" && value.rfind("redis://", 0) != 0) {
                return "--store wants sqlite or redis://HOST:PORT";
            }
            settings.store = value;
        } else if (flag == "--tls-cert") {
            settings.tlsCert = value;
        } else if (flag == "--tls-key") {
            settings.tlsKey = value;
        } else if (flag == "--top") {
            if (!ParseCount(value, MaxTop, number) || number == 0) {
                return "--top wants a number from 1 to 10000";
            }
            settings.top = number;
        } else if (flag == "--rate-limit-id") {
            if (!ParseCount(value, 1000000, number)) {
                return "--rate-limit-id wants a number from 0 to 1000000";
            }
            settings.rateLimitId = static_cast<uint32_t>(number);
        } else if (flag == "--rate-limit-address") {
            if (!ParseCount(value, 1000000000, number)) {
                return "--rate-limit-address wants a number from 0 to 1000000000";
            }
            settings.rateLimitAddress = static_cast<uint32_t>(number);
        } else if (flag == "--rate-limit-address-burst") {
            if (!ParseCount(value, 1000000000, number) || number == 0) {
                return "--rate-limit-address-burst wants a number from 1 to 1000000000";
            }
            settings.rateLimitAddressBurst = static_cast<uint32_t>(number);
        } else if (flag == "--threads") {
            if (!ParseCount(value, 4096, number) || number == 0) {
                return "--threads wants a number from 1 to 4096";
            }
            settings.threads = number;
        } else if (flag == "--rate-limit-new-ids") {
            if (!ParseCount(value, 1000000, number)) {
                return "--rate-limit-new-ids wants a number from 0 to 1000000";
            }
            settings.rateLimitNewIds = static_cast<uint32_t>(number);
        } else if (flag == "--rate-limit-new-ids-total") {
            if (!ParseCount(value, 1000000, number)) {
                return "--rate-limit-new-ids-total wants a number from 0 to 1000000";
            }
            settings.rateLimitNewIdsTotal = static_cast<uint32_t>(number);
        } else if (flag == "--score-jump-check") {
            auto on = ParseSwitch(value);
            if (!on) {
                return "--score-jump-check wants on or off";
            }
            settings.scoreJumpCheck = *on;
        } else if (flag == "--max-connections") {
            if (!ParseCount(value, 1000000, number) || number == 0) {
                return "--max-connections wants a number from 1 to 1000000";
            }
            settings.maxConnections = number;
        } else if (flag == "--max-connections-per-address") {
            if (!ParseCount(value, 1000000, number) || number == 0) {
                return "--max-connections-per-address wants a number from 1 to 1000000";
            }
            settings.maxConnectionsPerAddress = number;
        } else if (flag == "--admin-listen") {
            if (!ParseListen(value, settings.adminHost, settings.adminPort)) {
                return "--admin-listen wants HOST:PORT, got \"" + value + "\"";
            }
        } else if (flag == "--web-root") {
            settings.webRoot = value;
        } else if (flag == "--cross-origin-isolation") {
            auto on = ParseSwitch(value);
            if (!on) {
                return "--cross-origin-isolation wants on or off";
            }
            settings.crossOriginIsolation = *on;
        } else if (flag == "--log-level") {
            auto level = ServerLog::ParseLevel(value);
            if (!level) {
                return "--log-level wants error, warn, info or debug";
            }
            settings.logLevel = *level;
        } else {
            return "unknown option " + flag;
        }
        return {};
    };

    for (const Option& option : Options) {
        if (const char* value = env(option.env)) {
            std::string error = apply(option.flag, value);
            if (!error.empty()) {
                result.error = std::string(option.env) + ": " + error;
                return result;
            }
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        std::string flag = arg;
        std::string value;
        if (size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            flag = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        } else {
            const Option* known = nullptr;
            for (const Option& option : Options) {
                known = flag == option.flag ? &option : known;
            }
            if (!known) {
                result.error = "unknown option " + arg;
                return result;
            }
            if (known->isSwitch) {
                value = "on";
            } else if (i + 1 >= args.size()) {
                result.error = arg + " needs a value";
                return result;
            } else {
                value = args[++i];
            }
        }
        std::string error = apply(flag, value);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    }
    result.settings = std::move(settings);
    return result;
}

std::string Settings::HelpText() {
    std::string text =
        "Usage: duelhall-leaderboard [OPTIONS]\n"
        "Serves the Duelhall leaderboard: /inapp/u.php, /inapp/updatedb.php, /inapp/toplist.php and\n"
        "/inapp/getrank.php, and /healthz and /metrics for operators. Plain http is served only on a\n"
        "loopback address; anywhere else give --tls-cert and --tls-key.\n\n"
        "Options (each also read from the environment variable shown):\n";
    for (const Option& option : Options) {
        std::string flag = std::string("  ") + option.flag + (option.isSwitch ? "" : " VALUE");
        flag.resize(std::max<size_t>(flag.size() + 1, 26), ' ');
        text += flag + option.meaning + "\n" + std::string(26, ' ') + "[" + option.env + "]\n";
    }
    text +=
        "  --help                  this text\n\n"
        "DUELHALL_LB_REDIS_PASSWORD (environment only): password sent to Redis with AUTH.\n"
        "SIGTERM or SIGINT stops the server after the requests in progress.\n";
    return text;
}

bool Settings::ParseListen(const std::string& text, std::string& host, int& port) {
    std::string hostPart;
    std::string portPart;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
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
    if (tlsCert.empty() != tlsKey.empty()) {
        return "HTTPS needs both --tls-cert and --tls-key";
    }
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
    if (xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "duelhall-leaderboard";
    }
    const char* home = env("HOME");
    if (home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".local/share/duelhall-leaderboard";
    }
    return "leaderboard-data";
}

}  // namespace dh
