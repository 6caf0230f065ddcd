/*
 * Checks how the data folder is chosen from an override, XDG_DATA_HOME and HOME, and when it is
 * created. Environment variables belong to the whole process, so the fixture saves both before
 * each test and puts them back afterwards. The paths lie in a fresh scratch folder, away from the
 * user's real data.
 */
#include "platform/system/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

class DataPathsEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from an empty one. The value is copied, since a
            // later setenv may invalidate getenv's pointer.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    test::ScratchDir dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataPathsEnvironment, PrefersXdgDataHomeThenHome) {
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(DataPaths::DefaultUserDataDir(), dir / "xdg" / "duelhall");

    // An empty or relative value counts as unset, so HOME decides.
    for (const char* ignored : {"", "relative/data"}) {
        SCOPED_TRACE(ignored);
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(DataPaths::DefaultUserDataDir(), dir / "home" / ".local" / "share" / "duelhall");
    }
    unsetenv("XDG_DATA_HOME");
    // Unlike DefaultUserDataDir, this call also creates the folder.
    std::filesystem::path made = DataPaths::UserDataDir();
    EXPECT_EQ(made, dir / "home" / ".local" / "share" / "duelhall");
    EXPECT_TRUE(std::filesystem::is_directory(made));
}

TEST_F(DataPathsEnvironment, AnOverrideWinsAndIsCreated) {
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    std::filesystem::path made = DataPaths::UserDataDir((dir / "custom" / "deep").string());
    EXPECT_EQ(made, dir / "custom" / "deep");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    // The folder that lost to the override must not be created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg"));
}

TEST_F(DataPathsEnvironment, AFolderThatCannotBeMadeIsReported) {
    // A plain file where a parent folder is needed makes creation fail even for root. The path is
    // still returned.
    std::ofstream(dir / "file") << "in the way";
    test::CapturedLog log;
    std::filesystem::path made = DataPaths::UserDataDir((dir / "file" / "duelhall").string());
    EXPECT_EQ(made, dir / "file" / "duelhall");
    EXPECT_TRUE(log.Has({"data:", "cannot create", "file/duelhall"}));
}

}  // namespace
}  // namespace dh
