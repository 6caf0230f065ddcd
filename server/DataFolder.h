#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ScoreMode.h"

namespace dh {

// The embedded store's folder and the format it is in. The players' table lives in `board.db`;
// `leaderboard.db`, where the previous release kept it, holds a short text that names the format
// instead. That release opens `leaderboard.db` as its database, finds no database there and stops
// with "file is not a database", so it can never start on this folder without the upload log it
// does not know how to read. A later release that changes the format again does the same: it
// writes a higher format into the marker, and this release refuses that folder by name.
//
// Prepare() brings a folder to this release's format and says where the table is:
//   - an empty or new folder gets the marker first, then the table;
//   - a folder of the previous release (a SQLite file at leaderboard.db) is taken over: its WAL
//     is folded into the file, the file gets its second name by a hard link, and the marker then
//     replaces the old name in one rename, so that leaderboard.db names either the old table or
//     the marker at every moment, and a crash half way is finished at the next start;
//   - a marker of a newer format, or anything else at leaderboard.db, is refused with a reason.
class DataFolder {
public:
    static constexpr int Format = 2;
    static constexpr const char* TableName = "board.db";
    static constexpr const char* MarkerName = "leaderboard.db";

    // The path of the players' table, or empty with a reason in error.
    static std::filesystem::path Prepare(const std::filesystem::path& dir, std::string& error);

    // True for a folder that holds no board yet (neither the marker nor the table).
    static bool IsUnused(const std::filesystem::path& dir);

    // The folder's score mode, in the file `scores` beside the marker: `wanted` when given (and
    // recorded when it differs), else the recorded one, else verified for a folder made by this
    // start (`madeNow`) and reported for an older one, recorded then. nullopt with a reason in
    // error when the file cannot be read or written.
    static constexpr const char* ScoresName = "scores";
    static std::optional<ScoreMode> SettleScoreMode(const std::filesystem::path& dir,
                                                    std::optional<ScoreMode> wanted, bool madeNow,
                                                    std::string& error);

    // The marker's text for a format.
    static std::string MarkerText(int format);
};

}  // namespace dh
