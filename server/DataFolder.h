#pragma once

#include <filesystem>
#include <string>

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

    // The marker's text for a format.
    static std::string MarkerText(int format);
};

}  // namespace dh
