// The log files as files: a spare is reused before any new space is asked for, a new file is not
// even tried without the room for it and leaves nothing behind, and only one spare is kept.
#include "LogFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace dh {
namespace {

namespace fs = std::filesystem;

class LogFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dh-logfiles-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void MakeFile(uint64_t generation) {
        std::string error;
        ASSERT_TRUE(UploadLog::Create(dir_, generation, 8192, nullptr, error)) << error;
    }

    fs::path dir_;
    std::shared_ptr<std::atomic<uint64_t>> free_ = std::make_shared<std::atomic<uint64_t>>(0);
    LogFiles::FreeBytes FreeBytes() {
        return [free = free_](const fs::path&) { return free->load(); };
    }
};

TEST_F(LogFilesTest, ASpareIsReusedBeforeNewSpaceIsAskedForAndOnlyTheNewestIsKept) {
    for (uint64_t generation : {1, 2, 3, 4}) {
        MakeFile(generation);
    }
    LogFiles files(dir_, 8192, FreeBytes());
    uint64_t highest = 0;
    auto toReplay = files.Sort(2, highest);
    EXPECT_EQ(highest, 4u);
    ASSERT_EQ(toReplay.size(), 2u) << "generations 3 and 4 are not in the table yet";
    EXPECT_EQ(toReplay[0].generation, 3u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"uploads.2.log", "uploads.3.log", "uploads.4.log"}))
        << "of the two folded files the newer is kept as the spare";

    std::string error;
    auto fifth = files.Make(5, error);  // no space free: the spare is renamed
    ASSERT_TRUE(fifth) << error;
    EXPECT_EQ(Names(), (std::vector<std::string>{"uploads.3.log", "uploads.4.log", "uploads.5.log"}));

    files.Folded();  // 3 and 4 are in the table now: 4 stays as the spare
    EXPECT_EQ(files.Spares(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"uploads.4.log", "uploads.5.log"}));
    // The writer's file, folded whole, starts over in place.
    auto again = files.Restart(dir_ / "uploads.5.log", 6, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Capacity(), 8192u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"uploads.4.log", "uploads.6.log"}));
}

TEST_F(LogFilesTest, ANewFileNeedsTheRoomForItAndAFailedTryLeavesNothing) {
    LogFiles files(dir_, 1 << 20, FreeBytes());
    std::string error;
    EXPECT_FALSE(files.Make(1, error));
    EXPECT_NE(error.find("needs 1024 KiB, and 0 KiB are free"), std::string::npos) << error;
    EXPECT_TRUE(Names().empty());

    // Room, but the name is taken by a folder: the try fails and leaves no temporary file.
    *free_ = UINT64_MAX;
    fs::create_directories(dir_ / "uploads.1.log");
    EXPECT_FALSE(files.Make(1, error));
    EXPECT_EQ(Names(), (std::vector<std::string>{"uploads.1.log"}));
    fs::remove(dir_ / "uploads.1.log");

    auto made = files.Make(1, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(fs::file_size(dir_ / "uploads.1.log"), 1u << 20);
    EXPECT_EQ(made->End(), UploadLog::HeaderBytes);
}

}  // namespace
}  // namespace dh
