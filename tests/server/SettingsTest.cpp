/*
 * Checks how command-line flags and environment variables turn into one Settings value, how bad
 * input is reported, and which listen addresses are turned down. Tests that parse go through one
 * helper, which answers variable lookups from a map, so the environment of the test process plays
 * no part. Parsing and Refusal() are separate steps: the first judges each value by itself, the
 * second judges how hosts and TLS files go together. The operators' document is compared with the
 * settings table in both directions, so neither can gain or lose an entry alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "Settings.h"

namespace dh {
namespace {

SettingsParseResult Parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    // The lookup behaves like getenv: null for a variable that is not in the map, which differs
    // from one set to an empty text. It holds its own copy of the map, so the pointers it returns
    // stay valid for as long as the lookup itself exists.
    return Settings::Parse(args, [env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(SettingsTest, DefaultsEnvironmentAndFlags) {
    // HOME is given because the default data folder is built from it; the expected path below
    // starts with this value.
    auto defaults = Parse({}, {{"HOME", "/home/ann"}});
    ASSERT_TRUE(defaults.settings) << defaults.error;
    EXPECT_EQ(defaults.settings->listenHost, "127.0.0.1");
    EXPECT_EQ(defaults.settings->listenPort, 8443);
    EXPECT_EQ(defaults.settings->top, 10u);
    EXPECT_EQ(defaults.settings->rateLimitId, 30u);
    EXPECT_EQ(defaults.settings->rateLimitNewIds, 300u);
    EXPECT_EQ(defaults.settings->rateLimitNewIdsTotal, 3000u);
    EXPECT_TRUE(defaults.settings->scoreJumpCheck);
    EXPECT_EQ(defaults.settings->rateLimitAddress, 6000u);
    EXPECT_EQ(defaults.settings->dataDir, "/home/ann/.local/share/duelhall-leaderboard");
    EXPECT_FALSE(defaults.settings->UsesRedis());

    // Covers both ways to write a flag, "--top 25" and "--listen=...". The brackets around an IPv6
    // address separate it from the port and are not part of the host: "[::1]:9000" gives "::1" and
    // 9000. Variables without a matching flag, such as the rate limit of 0, still count.
    auto mixed = Parse({"--top", "25", "--listen=[::1]:9000", "--log-level", "debug"},
                       {{"DUELHALL_LB_LISTEN", "127.0.0.2:7000"},
                        {"DUELHALL_LB_TOP", "3"},
                        {"DUELHALL_LB_STORE", "redis://127.0.0.1:6379"},
                        {"DUELHALL_LB_RATE_LIMIT_ID", "0"},
                        {"DUELHALL_LB_REDIS_PASSWORD", "s3cret"}});
    ASSERT_TRUE(mixed.settings) << mixed.error;
    EXPECT_EQ(mixed.settings->top, 25u) << "a flag wins over its variable";
    EXPECT_EQ(mixed.settings->listenHost, "::1");
    EXPECT_EQ(mixed.settings->listenPort, 9000);
    EXPECT_TRUE(mixed.settings->UsesRedis());
    EXPECT_EQ(mixed.settings->rateLimitId, 0u);
    EXPECT_EQ(mixed.settings->redisPassword, "s3cret");
    EXPECT_EQ(mixed.settings->logLevel, ServerLog::Level::Debug);

    // A switch takes no value on the command line and on/off in its variable.
    auto web = Parse({"--web-root", "/srv/web", "--cross-origin-isolation", "--top", "4"});
    ASSERT_TRUE(web.settings) << web.error;
    EXPECT_EQ(web.settings->webRoot, "/srv/web");
    EXPECT_TRUE(web.settings->crossOriginIsolation);
    EXPECT_EQ(web.settings->top, 4u);
    EXPECT_FALSE(Parse({}).settings->crossOriginIsolation);
    EXPECT_TRUE(Parse({}, {{"DUELHALL_LB_CROSS_ORIGIN_ISOLATION", "yes"}}).settings->crossOriginIsolation);
    // An unclear word makes the whole parse fail instead of quietly leaving the switch off.
    EXPECT_FALSE(Parse({}, {{"DUELHALL_LB_CROSS_ORIGIN_ISOLATION", "maybe"}}).settings);

    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_NE(Settings::HelpText().find("DUELHALL_LB_RATE_LIMIT_ADDRESS"), std::string::npos);
}

// SERVER.md's table of settings says what the parser and --help say: the same flags, variables
// and defaults, and no more.
TEST(SettingsTest, TheOperatorsTableInServerMdMatchesTheSettings) {
    std::ifstream doc(DUELHALL_SERVER_DOC);
    ASSERT_TRUE(doc) << DUELHALL_SERVER_DOC;
    // Brings a table cell to the form the settings table uses: no backticks, no outer spaces, and
    // "\|", which Markdown needs for a bar inside a cell, turned into "|".
    auto plain = [](std::string cell) {
        std::string out;
        for (size_t i = 0; i < cell.size(); ++i) {
            // Only the backslash is dropped; the next round of the loop adds the bar itself.
            if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == '|') {
                continue;
            }
            if (cell[i] != '`') {
                out += cell[i];
            }
        }
        size_t first = out.find_first_not_of(' ');
        size_t last = out.find_last_not_of(' ');
        // A cell of nothing but spaces has no first character to start from, and substr would
        // throw for that position.
        return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
    };
    std::map<std::string, std::vector<std::string>> documented;  // flag: flag cell, env, default
    for (std::string line; std::getline(doc, line);) {
        if (!line.starts_with("| `--")) {
            continue;
        }
        std::vector<std::string> cells;
        // Starts at 1 to skip the bar that opens the row. A row "| `--x a\|b` | `E` | 1 |" gives
        // "--x a|b", "E" and "1"; after the closing bar the loop ends without adding an empty
        // cell.
        for (size_t at = 1; at < line.size();) {
            size_t bar = at;
            // A bar behind a backslash belongs to the text of the cell. Looking one character back
            // stays inside the line because the search starts at 1 or later.
            while (bar < line.size() && !(line[bar] == '|' && line[bar - 1] != '\\')) {
                ++bar;
            }
            cells.push_back(plain(line.substr(at, bar - at)));
            at = bar + 1;
        }
        ASSERT_GE(cells.size(), 3u) << line;
        // The key is the flag without its placeholder, so "--top N" is filed under "--top". A
        // switch has no space in its cell and is taken whole.
        documented[cells[0].substr(0, cells[0].find(' '))] = cells;
    }
    std::set<std::string> flags;
    for (const auto& row : Settings::Table()) {
        flags.insert(row.flag);
        auto it = documented.find(row.flag);
        // Must stop the test here, since the lines below read through the iterator.
        ASSERT_NE(it, documented.end()) << row.flag << " is missing from SERVER.md";
        EXPECT_EQ(it->second[0], row.value.empty() ? row.flag : row.flag + " " + row.value);
        EXPECT_EQ(it->second[1], row.env) << row.flag;
        EXPECT_EQ(it->second[2], row.defaultText) << row.flag;
        EXPECT_NE(Settings::HelpText().find(row.env), std::string::npos) << row.flag;
        // Each variable sets what its flag sets: a bad value is refused under the variable's name.
        if (row.flag != "--tls-cert" && row.flag != "--tls-key" && row.flag != "--web-root" &&
            row.flag != "--data-dir" && row.flag != "--content-dir") {
            // The escape ends before the "n", which is not a hex digit, so the value is one
            // control character followed by words: neither a number, an address nor an on/off
            // word.
            auto refused = Parse({}, {{row.env, "\x01not a value"}});
            EXPECT_FALSE(refused.settings) << row.env;
            EXPECT_NE(refused.error.find(row.env), std::string::npos) << refused.error;
        }
    }
    // The other direction: a row left in the document after its setting was removed is found here.
    for (const auto& [flag, cells] : documented) {
        EXPECT_TRUE(flags.contains(flag)) << flag << " is in SERVER.md but not a setting";
    }
}

TEST(SettingsTest, BadValuesAreNamed) {
    // Each pair holds the arguments and a text the error must contain. "8443" lacks a host, 99999
    // is above the highest port, 65535, and "::1:80" without brackets does not show where the
    // address ends. 10001 is just one more than the 10,000 the server process tests start with.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--listen", "8443"}, "--listen"},
        {{"--listen", "host:99999"}, "--listen"},
        {{"--listen", "::1:80"}, "--listen"},
        {{"--top", "10001"}, "--top"},
        {{"--top", "-1"}, "--top"},
        {{"--threads", "0"}, "--threads"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--top"}, "needs a value"},
        {{"--frobnicate", "1"}, "unknown option"},
    };
    for (const auto& [args, message] : cases) {
        auto result = Parse(args);
        EXPECT_FALSE(result.settings) << message;
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
    // The error names the variable and not the flag, so an operator knows where the bad value came
    // from.
    auto fromEnv = Parse({}, {{"DUELHALL_LB_TOP", "many"}});
    EXPECT_NE(fromEnv.error.find("DUELHALL_LB_TOP"), std::string::npos) << fromEnv.error;
}

TEST(SettingsTest, PlainHttpOnlyOnLoopback) {
    for (const char* host : {"127.0.0.1", "127.8.9.10", "::1", "localhost", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(Settings::IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"0.0.0.0", "::", "10.0.0.1", "128.0.0.1", "example.org", "localhost.evil", ""}) {
        EXPECT_FALSE(Settings::IsLoopbackHost(host)) << host;
    }
    Settings settings;
    // One Settings value is taken through three states: no TLS files on an outside address is
    // refused, a certificate without its key is refused for being half a pair, and with both set
    // the same address is accepted.
    settings.listenHost = "0.0.0.0";
    EXPECT_NE(settings.Refusal(), "");
    settings.tlsCert = "c.pem";
    EXPECT_NE(settings.Refusal().find("both"), std::string::npos);
    settings.tlsKey = "k.pem";
    EXPECT_EQ(settings.Refusal(), "");

    // The operators' address follows the same rule.
    Settings admin;
    // The main listen address keeps its loopback default, so a refusal can only come from the
    // admin address.
    admin.adminHost = "0.0.0.0";
    EXPECT_NE(admin.Refusal().find("admin"), std::string::npos);
    admin.adminHost = "127.0.0.1";
    EXPECT_EQ(admin.Refusal(), "");
    auto parsed = Parse({"--admin-listen", "127.0.0.1:9100", "--max-connections-per-address", "8"});
    ASSERT_TRUE(parsed.settings) << parsed.error;
    EXPECT_EQ(parsed.settings->adminPort, 9100);
    EXPECT_EQ(parsed.settings->maxConnectionsPerAddress, 8u);
}

}  // namespace
}  // namespace dh
