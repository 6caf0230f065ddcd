#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScoreMode.h"
#include "ServerLog.h"

namespace dh {

struct SettingsParseResult;

// The server's settings, from command-line flags and from DUELHALL_LB_* environment variables of
// the same meaning (a flag wins over its variable). The Redis password is read from the
// environment only, so it never shows in a process list.
class Settings {
public:
    using EnvReader = std::function<const char*(const char*)>;

    static constexpr size_t MaxTop = 10000;

    std::string listenHost = "127.0.0.1";
    int listenPort = 8443;
    std::filesystem::path dataDir;
    std::string store;  // empty or "sqlite": the embedded store; "redis://host:port[/db]" otherwise
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    size_t top = 10;
    // A fast player starts the main menu (which uploads) about every two seconds by hand.
    uint32_t rateLimitId = 30;
    // A coarse guard against floods from one address: hundreds of players may share one (a
    // carrier's address translation), each with a request every ten seconds or so.
    uint32_t rateLimitAddress = 6000;
    uint32_t rateLimitAddressBurst = 0;  // requests at once; 0: ten seconds' worth
    // Players the board has not seen yet, a minute per address and in all: a crowd of new players
    // behind one address gets in within a minute; a script inventing ids fills the board at most
    // this fast (each new player costs the board its memory and disk for good).
    uint32_t rateLimitNewIds = 300;
    uint32_t rateLimitNewIdsTotal = 3000;
    bool scoreJumpCheck =
        true;  // Progress events a minute per player id: a game back online sends its whole queue (300
    // events at most) in one go.
    uint32_t rateLimitProgress = 300;
    // What the board ranks; nullopt: what the board recorded (a new board: verified).
    std::optional<ScoreMode> scores;
    // Threads that replay progress events; 0: one for each processor the server may run on.
    size_t replayThreads = 0;
    // The game's content the replays decide with; empty: the installed one (share/duelhall/content
    // beside the executable), else the source tree's.
    std::filesystem::path contentDir;

    size_t threads = 64;
    size_t maxConnections = 10000;
    size_t maxConnectionsPerAddress = 64;
    // The operators' address for /healthz and /metrics; empty: they are served on --listen.
    std::string adminHost;
    int adminPort = 0;
    ServerLog::Level logLevel = ServerLog::Level::Info;
    std::string redisPassword;
    // A folder of built web files served at "/" (empty: none), and whether its answers carry the
    // cross-origin isolation headers a threaded web build needs.
    std::filesystem::path webRoot;
    bool crossOriginIsolation = false;

    // args excludes the program name.
    static SettingsParseResult Parse(const std::vector<std::string>& args, const EnvReader& env);
    static std::string HelpText();

    // Every setting as --help shows it: flag, the word for its value (empty for a switch), the
    // environment variable and the default as text. SERVER.md's table must say the same.
    struct Documented {
        std::string flag;
        std::string value;
        std::string env;
        std::string defaultText;
    };
    static std::vector<Documented> Table();

    // "HOST:PORT" or "[V6]:PORT".
    static bool ParseListen(const std::string& text, std::string& host, int& port);
    // Literal loopback addresses (127.0.0.0/8, ::1) and "localhost".
    static bool IsLoopbackHost(const std::string& host);

    bool UsesTls() const { return !tlsCert.empty() || !tlsKey.empty(); }
    bool UsesRedis() const { return store.rfind("redis://", 0) == 0; }

    // Why the server must not start with these settings, or empty when it may.
    std::string Refusal() const;

    static std::filesystem::path DefaultDataDir(const EnvReader& env);
};

// What Settings::Parse found: settings, a request for help, or why the arguments are wrong.
struct SettingsParseResult {
    std::optional<Settings> settings;
    bool help = false;
    std::string error;
};

}  // namespace dh
