#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace dh {

// Fills the embedded store's file with made-up players in one transaction, far faster than
// uploading them: ids like the game's (seconds since 1970 and four digits), short ASCII and
// Cyrillic names, and scores bunched low as real boards are, so that ties are common.
class BoardPopulator {
public:
    // Creates the table (DIR/board.db) through the store itself (so the schema is the store's), then
    // adds count players. False with a reason in error on failure.
    static bool Populate(const std::filesystem::path& dataDir, size_t count, std::string& error);

    // Gives the made-up players from `first` to `count` the verified progress `progress`
    // (DIR/progress.db, made through the store's own table so the schema is the store's), so that
    // the progress table is as large as a verified board's. False with a reason in error on failure.
    static bool PopulateProgress(const std::filesystem::path& dataDir, size_t first, size_t count,
                                 const std::string& progress, std::string& error);

    // Binds the first count made-up players to their secrets (SecretOf) in the store's owners
    // file, as their first uploads with a secret would have.
    static bool BindFirst(const std::filesystem::path& dataDir, size_t count, std::string& error);

    // The id of the i-th made-up player, and the secret its game would send (as the benchmark's
    // upload script makes it).
    static std::string IdOf(size_t i);
    static std::string SecretOf(size_t i);
};

}  // namespace dh
