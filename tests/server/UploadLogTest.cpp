// The upload log reads back exactly the frames that were written whole, and ends at the first one
// that was not: torn by a crash, left over from a reused file's last generation, or cut by the
// reading buffer's end (which is no end at all).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UploadLog.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

class UploadLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            fs::temp_directory_path() / ("dh-uploadlog-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<UploadLog::File> Create(uint64_t generation, const fs::path* reuse = nullptr) {
        std::string error;
        auto file = UploadLog::Create(dir_, generation, 4096, reuse, error);
        EXPECT_TRUE(file) << error;
        return file;
    }

    // Appends a frame of `count` uploads numbered from `first`; the frame's bytes.
    static std::string Frame(uint64_t generation, uint64_t first, size_t count, uint64_t pings = 0,
                             size_t nameBytes = 6) {
        std::vector<PlayerRecord> records;
        std::vector<uint64_t> sequences;
        for (size_t i = 0; i < count; ++i) {
            records.push_back({std::to_string(1000 + first + i), std::string(nameBytes, 'n'),
                               static_cast<int32_t>(first + i), static_cast<int>(i % 7)});
            sequences.push_back(first + i);
        }
        std::string frame;
        UploadLog::AppendFrame(frame, generation, pings, records, sequences);
        return frame;
    }

    // What a replay of the file of `generation` hands over: each upload's sequence, and the pings.
    struct Replayed {
        std::vector<uint64_t> sequences;
        uint64_t pings = 0;
        int64_t end = 0;
    };
    Replayed Replay(uint64_t generation) {
        Replayed out;
        std::string error;
        out.end = UploadLog::Replay(
            {generation, UploadLog::PathOf(dir_, generation)},
            [&](UploadLog::Frame& frame) {
                out.pings += frame.pings;
                for (const auto& upload : frame.uploads) {
                    out.sequences.push_back(upload.sequence);
                    EXPECT_EQ(upload.record.id, std::to_string(1000 + upload.sequence));
                    EXPECT_EQ(upload.record.score, static_cast<int32_t>(upload.sequence));
                }
            },
            error);
        EXPECT_GE(out.end, 0) << error;
        return out;
    }

    void Overwrite(uint64_t generation, uint64_t offset, std::string_view bytes) {
        std::fstream file(UploadLog::PathOf(dir_, generation),
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

std::vector<uint64_t> Numbers(uint64_t first, size_t count) {
    std::vector<uint64_t> numbers;
    for (size_t i = 0; i < count; ++i) {
        numbers.push_back(first + i);
    }
    return numbers;
}

TEST_F(UploadLogTest, WholeFramesComeBackAndTheLogEndsAtTheFirstBrokenOne) {
    auto file = Create(1);
    ASSERT_TRUE(file);
    std::string first = Frame(1, 1, 3, 5);
    std::string second = Frame(1, 4, 2, 1);
    std::string third = Frame(1, 6, 4);
    ASSERT_TRUE(file->Append(first));
    ASSERT_TRUE(file->Append(second));
    uint64_t secondEnd = file->End();
    ASSERT_TRUE(file->Append(third));
    uint64_t thirdEnd = file->End();
    ASSERT_TRUE(file->Append(Frame(1, 10, 0, 2)));  // a health check: no uploads, pings only
    file.reset();

    Replayed all = Replay(1);
    EXPECT_EQ(all.sequences, Numbers(1, 9));
    EXPECT_EQ(all.pings, 8u);
    EXPECT_EQ(all.end, static_cast<int64_t>(thirdEnd + UploadLog::FrameHeadBytes));

    // A crash in the middle of writing the third frame: one byte of it never made it.
    Overwrite(1, thirdEnd - 3, std::string(1, '\x7f'));
    Replayed torn = Replay(1);
    EXPECT_EQ(torn.sequences, Numbers(1, 5));
    EXPECT_EQ(torn.end, static_cast<int64_t>(secondEnd)) << "the next frame goes where the torn one began";

    // Only the third frame's head made it: the zeros after it are no payload.
    Overwrite(1, secondEnd + UploadLog::FrameHeadBytes,
              std::string(third.size() - UploadLog::FrameHeadBytes, '\0'));
    EXPECT_EQ(Replay(1).sequences, Numbers(1, 5));
}

TEST_F(UploadLogTest, AReusedFileHoldsOnlyItsNewGenerationsFrames) {
    auto old = Create(1);
    ASSERT_TRUE(old);
    for (uint64_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(old->Append(Frame(1, 1 + i * 3, 3)));
    }
    old.reset();

    fs::path path = UploadLog::PathOf(dir_, 1);
    auto reused = Create(3, &path);
    ASSERT_TRUE(reused);
    EXPECT_FALSE(fs::exists(path));
    // A shorter frame than the old first one: the old frames behind it are of generation 1.
    ASSERT_TRUE(reused->Append(Frame(3, 100, 1)));
    reused.reset();
    EXPECT_EQ(Replay(3).sequences, Numbers(100, 1));

    // A crash between the rename and the new header: the file holds nothing of generation 3.
    Overwrite(3, 8, std::string("\x01\0\0\0\0\0\0\0", 8));
    Replayed cut = Replay(3);
    EXPECT_TRUE(cut.sequences.empty());
    EXPECT_EQ(cut.end, static_cast<int64_t>(UploadLog::HeaderBytes));
}

TEST_F(UploadLogTest, FramesLargerThanTheReadingBufferAreReadWhole) {
    auto file = Create(2);
    ASSERT_TRUE(file);
    // Three frames of about 2.5 MB: the replay reads 4 MiB at a time.
    for (uint64_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(file->Append(Frame(2, 1 + i * 10000, 10000, 0, 220)));
    }
    uint64_t end = file->End();
    file.reset();
    Replayed all = Replay(2);
    EXPECT_EQ(all.sequences, Numbers(1, 30000));
    EXPECT_EQ(all.end, static_cast<int64_t>(end));
}

TEST_F(UploadLogTest, OnlyFilesOfTheLogsOwnNameAreListed) {
    ASSERT_TRUE(Create(12));
    ASSERT_TRUE(Create(3));
    for (const char* other :
         {"uploads.log", "uploads.x.log", "uploads.07.log", "uploads.5.log.tmp", "leaderboard.db"}) {
        std::ofstream(dir_ / other) << "x";
    }
    std::vector<uint64_t> generations;
    for (const auto& listed : UploadLog::List(dir_)) {
        generations.push_back(listed.generation);
    }
    EXPECT_EQ(generations, (std::vector<uint64_t>{3, 12}));
}

}  // namespace
}  // namespace dh
