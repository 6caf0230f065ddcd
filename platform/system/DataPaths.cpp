/*
 * Picks the folder for the player's data from the environment, then the user database, then the
 * working folder, and creates it on request. Failure to create it is logged and not reported to
 * the caller, who receives the path either way.
 */
#include "platform/system/DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace dh {

std::filesystem::path DataPaths::DefaultUserDataDir() {
    // Relative values are to be ignored: they would follow the working folder around.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "duelhall";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; the account's own entry in the user database is asked
    // instead.
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir && *user->pw_dir ? user->pw_dir : nullptr;
    }
    if (home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share" / "duelhall";
    Log::Write("data: no home folder is known; keeping the game's data in ./duelhall-data");
    // Made absolute now, so a later change of working folder does not move the data.
    return std::filesystem::absolute("duelhall-data");
}

std::filesystem::path DataPaths::UserDataDir(const std::string& overrideDir) {
    std::filesystem::path dir =
        overrideDir.empty() ? DefaultUserDataDir() : std::filesystem::path(overrideDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A successful is_directory call clears ec, so a clear ec inside this branch means the path
    // exists but is no folder.
    if (ec || !std::filesystem::is_directory(dir, ec))
        Log::Write("data: cannot create the data folder " + dir.string() + ": " +
                   (ec ? ec.message() : std::string("a file of that name is in the way")));
    return dir;
}

}  // namespace dh
