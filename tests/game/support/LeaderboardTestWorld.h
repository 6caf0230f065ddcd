#pragma once
// A runtime for the leaderboard tests: an in-memory store, a scripted HTTP client (a test may
// install the real one instead), the log captured line by line, a small catalogue of player
// templates with their own icons, and the game's pieces put into scenes by hand: the board
// ("LeaderboardScene"), a main menu with the leaderboard systems ("MainMenu") and the profile
// screen ("ProfileScene"). Nothing here reads the game's content folder.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/FakeHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
struct Picture;
class Text;
}  // namespace dh

namespace dh::test {

struct LeaderboardCharacter {
    std::string key;
    bool secret = false;
};

class LeaderboardTestWorld {
public:
    static constexpr const char* Base = "https://board.test";

    explicit LeaderboardTestWorld(std::vector<LeaderboardCharacter> characters = {
                                      {"a_player"}, {"b_player"}, {"c_player"}, {"d_player", true}});
    ~LeaderboardTestWorld();
    LeaderboardTestWorld(const LeaderboardTestWorld&) = delete;
    LeaderboardTestWorld& operator=(const LeaderboardTestWorld&) = delete;

    MemoryPreferenceStore prefs;
    FakeHttpClient http;
    Runtime rt;
    std::vector<std::string> log;
    std::vector<Object*> templates;

    // --- authoring choices, read when a scene is opened
    int rows = 5;
    // The character the menu shows (an index into the templates), -1 for none.
    int shownCharacter = 1;
    // The menu runs the game's data step (and its one-time wipe) first.
    bool menuDataStep = false;
    // The board and the profile screen hold a scene loader with this transition time; < 0: none.
    float loaderTime = -1;

    Scene& Open(const std::string& sceneName);
    Scene& Active() const;

    void Frames(int count);
    // Frames until `done` holds; a millisecond of real time passes between frames so that a real
    // network can answer. False when `maxRealSeconds` passed first.
    bool RunUntil(const std::function<bool()>& done, double maxRealSeconds = 10);

    const Picture* Icon(int avatar) const;
    Text& TextAt(const std::string& path) const;
    const Picture* SpriteAt(const std::string& path) const;
    // What row `row` (0-based; -1: the own row) shows, one text per widget joined by " | ":
    // position, avatar number (or "?"), score text without markup, name.
    std::string Row(int row) const;
    int LogCount(const std::string& line) const;
    bool Logged(const std::string& line) const { return LogCount(line) > 0; }

    // Every test translation: keys and texts.
    static std::vector<std::pair<std::string, std::string>> Translations();

private:
    void AuthorCommon(Scene& scene);
    void AuthorBoard(Scene& scene);
    void AuthorMenu(Scene& scene);
    void AuthorProfile(Scene& scene);

    int sink_ = 0;
};

// The RankField value of a form body, decoded into its fields; empty when the body is not one
// form field "RankField" holding four well-escaped fields.
std::vector<std::pair<std::string, std::string>> LeaderboardRankFields(const std::string& formBody);

}  // namespace dh::test
