#pragma once
// Where the game keeps what belongs to the player on this machine (the preference store and
// the log): $XDG_DATA_HOME/duelhall, else ~/.local/share/duelhall, unless --data-dir names
// another folder.
#include <filesystem>
#include <string>

namespace dh {

class DataPaths {
public:
    // The user data folder, created when missing. An empty overrideDir picks the default. When
    // the folder cannot be made the path is returned all the same, after a log line; the store
    // then keeps its values in memory.
    static std::filesystem::path UserDataDir(const std::string& overrideDir = "");
    // The default folder, without creating it.
    static std::filesystem::path DefaultUserDataDir();
};

}  // namespace dh
