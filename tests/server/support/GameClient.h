#pragma once

#include <httplib.h>

#include <memory>
#include <string>

namespace dh::test {

// Talks to a leaderboard server the way the game does: each RankField value percent-encoded,
// the whole field form-encoded once more, a plain GET for the reads.
class GameClient {
public:
    struct Answer {
        int status = 0;  // 0: no answer at all
        std::string body;
    };

    GameClient(const std::string& host, int port);
    // HTTPS, trusting only caFile.
    GameClient(const std::string& host, int port, const std::string& caFile);

    // secret "" sends none, as a game from before ids were owned.
    static std::string RankFieldBody(const std::string& id, const std::string& username, long long score,
                                     int avatar, const std::string& secret = "");
    // A progress upload; start "" sends none.
    static std::string ProgressBody(const std::string& id, const std::string& secret,
                                    const std::string& event, const std::string& start = "");

    Answer Upload(const std::string& id, const std::string& username, long long score, int avatar,
                  const std::string& secret = "");
    Answer Progress(const std::string& id, const std::string& secret, const std::string& event,
                    const std::string& start = "") {
        return PostRaw("/inapp/progress.php", ProgressBody(id, secret, event, start));
    }
    Answer PostRaw(const std::string& path, const std::string& body);
    Answer Get(const std::string& pathAndQuery);
    Answer TopList() { return Get("/inapp/toplist.php"); }
    Answer Rank(const std::string& id) { return Get("/inapp/getrank.php?id=" + id); }
    Answer Ping() { return Get("/inapp/u.php"); }

private:
    static Answer From(const httplib::Result& result);
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace dh::test
