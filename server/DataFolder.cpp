/*
 * Brings a data folder to the current layout and settles which kind of scores its board ranks.
 * Prepare() looks at what lies under the marker's name, then accepts, takes over, creates or
 * refuses, and gives back the table's path without opening or creating the table. The functions
 * share no state in memory: what they know is read from the folder at each call, so an interrupted
 * start is picked up from the files it left. Small text files are replaced whole through
 * WriteWhole(), and a refusal comes back as an empty result with the reason in `error`.
 */
#include "DataFolder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ServerLog.h"

namespace dh {

namespace {

namespace fs = std::filesystem;

// Written by MarkerText() and matched by KindOf(), so a changed wording would turn existing
// markers into Kind::Other, which Prepare() refuses.
constexpr std::string_view MarkerStart = "duelhall-leaderboard data folder, format ";

enum class Kind { Missing, SqliteFile, Marker, Other };

// Judges by the first bytes, not the name. A file that exists but cannot be opened or read counts
// as Other, so it is never mistaken for a missing one and written over.
Kind KindOf(const fs::path& file, int& format) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    }
    char head[256] = {};
    ssize_t got = ::read(fd, head, sizeof head - 1);
    ::close(fd);
    std::string_view text(head, got > 0 ? static_cast<size_t>(got) : 0);
    // The explicit length 16 takes in the zero byte that ends SQLite's header string; without it
    // the view would stop at 15.
    if (text.starts_with(std::string_view("SQLite format 3\0", 16))) {
        return Kind::SqliteFile;
    }
    if (text.starts_with(MarkerStart)) {
        // atoi stops at the line's end, so "2" followed by a newline and more text gives 2. Text
        // without a number gives 0, which is refused below.
        format = std::atoi(std::string(text.substr(MarkerStart.size())).c_str());
        return format > 0 ? Kind::Marker : Kind::Other;
    }
    return Kind::Other;
}

// A rename or a new link is an entry in the folder, so it is the folder that must be synced for it
// to outlast a power cut.
bool SyncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes `text` under a temporary name and renames it over dir/name in one step, so the file is
// either the old one or the new one whole, whatever moment a crash picks.
bool WriteWhole(const fs::path& dir, const char* name, const std::string& text, std::string& error) {
    // In the same folder, because rename() cannot cross file systems. A leftover from a crash is
    // truncated by the open below.
    fs::path temporary = dir / (std::string(name) + ".new");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // empty file. A short write counts as a failure.
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fdatasync(fd) == 0;
    // Kept now, since close() and unlink() may change errno before the message is built.
    int failure = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (ok && ::rename(temporary.c_str(), (dir / name).c_str()) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        error = "cannot write " + (dir / name).string() + ": " + std::strerror(failure);
        return false;
    }
    SyncFolder(dir);
    return true;
}

bool WriteMarker(const fs::path& dir, std::string& error) {
    return WriteWhole(dir, DataFolder::MarkerName, DataFolder::MarkerText(DataFolder::Format), error);
}

constexpr std::string_view ScoresStart = "duelhall-leaderboard scores ";

// Folds the previous release's WAL into its file, so that the file alone holds the table.
bool FoldOldWal(const fs::path& file, std::string& error) {
    // SQLite finds a WAL by the database's file name, so one left beside leaderboard.db would not
    // be found through board.db. This therefore runs before the link is made.
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        error = "cannot take over " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    }
    // A handle can exist even when the open failed and must still be closed; closing null does
    // nothing. The error text above is read first because it belongs to the handle.
    sqlite3_close(db);
    return ok;
}

// Equal device and inode numbers mean two hard links to one file. If either file cannot be
// examined the answer is false.
bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

// Has to be asked before Prepare(), which leaves a marker behind when it succeeds.
bool DataFolder::IsUnused(const fs::path& dir) {
    std::error_code ec;
    return !fs::exists(dir / MarkerName, ec) && !fs::exists(dir / TableName, ec);
}

std::optional<ScoreMode> DataFolder::SettleScoreMode(const fs::path& dir, std::optional<ScoreMode> wanted,
                                                     bool madeNow, std::string& error) {
    fs::path file = dir / ScoresName;
    std::optional<ScoreMode> recorded;
    std::ifstream in(file);
    if (in) {
        // Only the first line counts; the rest of the file is explanation for people.
        std::string line;
        std::getline(in, line);
        std::string_view text(line);
        if (text.starts_with(ScoresStart)) {
            recorded = ParseScoreMode(text.substr(ScoresStart.size()));
        }
        // Checked before `wanted` is considered, so giving --scores does not override an
        // unrecognized file: it must be removed first.
        if (!recorded) {
            error = file.string() +
                    " does not name verified or reported scores; restore it from a backup, "
                    "or remove it and give --scores";
            return std::nullopt;
        }
    } else if (fs::exists(file)) {
        // Going on would treat the file as absent and could replace the recorded mode with a
        // default.
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // A folder from before boards recorded their mode ranked reported scores: it goes on so.
    ScoreMode mode = wanted     ? *wanted
                     : recorded ? *recorded
                     : madeNow  ? ScoreMode::Verified
                                : ScoreMode::Reported;
    // An empty `recorded` equals no mode, so a first start goes on to write the file. An older
    // folder with nothing wanted gets Reported here, and the next start returns at this point.
    if (recorded == mode) {
        return mode;
    }
    if (recorded) {
        ServerLog::Warn("the board in " + dir.string() + " ranked " + std::string(ScoreModeName(*recorded)) +
                        " scores; from now on it ranks " + std::string(ScoreModeName(mode)) + " scores");
    }
    std::string text = std::string(ScoresStart) + std::string(ScoreModeName(mode)) +
                       "\nWhat the board ranks: verified (replayed progress) or reported (the rank updates' "
                       "scores).\nChange it with --scores, not here.\n";
    if (!WriteWhole(dir, ScoresName, text, error)) {
        return std::nullopt;
    }
    return mode;
}

std::string DataFolder::MarkerText(int format) {
    std::ostringstream text;
    text << MarkerStart << format << "\n"
         << "The players' table is in " << TableName
         << ". This file keeps releases that do not know this format from starting on the folder\n"
            "(they would miss what the upload log holds). Do not remove it.\n";
    return text.str();
}

fs::path DataFolder::Prepare(const fs::path& dir, std::string& error) {
    fs::path marker = dir / MarkerName;
    fs::path table = dir / TableName;
    int format = 0;
    std::error_code ec;
    // Taken before anything is changed: it tells a fresh take-over from one that already made the
    // link.
    bool hasTable = fs::exists(table, ec);
    switch (KindOf(marker, format)) {
        case Kind::Marker:
            if (format > Format) {
                error = "the data folder " + dir.string() + " is in format " + std::to_string(format) +
                        ", written by a newer release; this release reads format " + std::to_string(Format) +
                        " and older. Start a release that knows format " + std::to_string(format) +
                        " (see \"Upgrading and downgrading\" in SERVER.md)";
                return {};
            }
            // With Format at 2, a marker saying 1 ends here: the earlier layout had a database
            // under this name, not a marker.
            if (format < Format) {
                error = "the data folder " + dir.string() + " has a marker of format " +
                        std::to_string(format) + ", which no release wrote; restore the folder from a backup";
                return {};
            }
            return table;
        case Kind::SqliteFile:
            // The previous release's table. A take-over cut short has linked it already.
            if (hasTable && !SameFile(marker, table)) {
                error = "the data folder " + dir.string() + " holds both " + TableName + " and an older " +
                        MarkerName + "; move one of them away";
                return {};
            }
            // When the table exists here, both names are the same file: an earlier run got as far
            // as the link, and only the marker is still to be written.
            if (!hasTable) {
                if (!FoldOldWal(marker, error)) {
                    return {};
                }
                // link() fails if the new name exists, so it cannot replace a table. Both names
                // then lead to the same data, with nothing copied.
                if (::link(marker.c_str(), table.c_str()) != 0) {
                    error = "cannot take over " + marker.string() + ": " + std::strerror(errno);
                    return {};
                }
                // Synced before the marker's rename takes the old name away, so that the table
                // keeps a name on disk throughout.
                SyncFolder(dir);
            }
            if (!WriteMarker(dir, error)) {
                return {};
            }
            ServerLog::Info("took over the data folder " + dir.string() +
                            " from the previous release: the table is " + table.string() +
                            " now, and that release can no longer start on this folder");
            return table;
        case Kind::Missing:
            if (hasTable) {
                // The marker went missing after the table was made: written again before anything else.
                ServerLog::Warn(marker.string() + " was missing; written again");
            }
            if (!WriteMarker(dir, error)) {
                return {};
            }
            return table;
        case Kind::Other:
            break;
    }
    // Reached only for Kind::Other, as the other cases return. Nothing in the folder has been
    // changed.
    error = marker.string() + " is neither this server's table nor its marker; is " + dir.string() +
            " the right data folder?";
    return {};
}

}  // namespace dh
