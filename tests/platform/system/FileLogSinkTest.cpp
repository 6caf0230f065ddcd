/*
 * Checks the log file written by the sink: its line format, its rotation at a size cap and its
 * connection to the global log. Each test works in its own scratch folder, writes entries and then
 * reads the file back as lines with the stamp removed. The files are often read while the sink is
 * still open, so the checks need each entry to have reached the file when Write returns.
 */
#include "platform/system/FileLogSink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

// Splits at line feeds alone, so an unescaped one inside an entry would show up as an extra line.
// A file that can't be opened gives an empty list.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Drops the "2026-01-31T15:45:02.123Z " stamp.
std::string Text(const std::string& line) {
    // The stamp is 24 characters and a space, so the text starts at index 25. A line too short to
    // hold any text gives an empty string.
    return line.size() > 25 ? line.substr(25) : "";
}

TEST(FileLogSink, AppendsOneStampedLinePerEntryAcrossRuns) {
    test::ScratchDir dir;
    {
        // The inner scope closes this sink before the second one opens the same folder, as two
        // runs of the program would.
        FileLogSink sink(dir.Path());
        ASSERT_TRUE(sink.IsOpen());
        sink.Write("Your ID 17000000001234");
        sink.Write("key\ntranslation/r/n\r\nnext");
    }
    {
        FileLogSink sink(dir.Path());
        sink.Write("Language Auto-Detected: ru");
    }
    auto lines = LinesOf(dir / "duelhall.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Text(lines[0]), "Your ID 17000000001234");
    // Real line breaks become visible escapes, which keeps one entry on one line; the "/r/n" with
    // forward slashes is ordinary text and stays.
    EXPECT_EQ(Text(lines[1]), "key\\ntranslation/r/n\\r\\nnext");
    EXPECT_EQ(Text(lines[2]), "Language Auto-Detected: ru");
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0][23], 'Z');
}

TEST(FileLogSink, RotatesBeforeTheFilePassesItsCap) {
    test::ScratchDir dir;
    FileLogSink sink(dir.Path(), 1000);
    // A line takes 73 or 74 bytes: 25 of stamp, 7 or 8 of "entry N", 40 dots and a line feed.
    // Thirteen fit under 1000 and a fourteenth does not, so a full file has about 960 bytes.
    for (int i = 0; i < 100; ++i)
        sink.Write("entry " + std::to_string(i) + std::string(40, '.'));
    auto log = dir / "duelhall.log";
    auto old = dir / "duelhall.log.1";
    EXPECT_LE(std::filesystem::file_size(log), 1000u);
    ASSERT_TRUE(std::filesystem::exists(old));
    EXPECT_LE(std::filesystem::file_size(old), 1000u);
    EXPECT_GT(std::filesystem::file_size(old), 900u);
    // The newest entry is last in the live file and its predecessor ends the rotated one or is
    // just above it: nothing between them was lost.
    auto lines = LinesOf(log);
    auto oldLines = LinesOf(old);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Text(lines.back()).rfind("entry 99", 0), 0u);
    // Skips "entry " and lets stoi stop at the first dot. With thirteen entries to a file, the
    // live one starts at 91 and the rotated one ends at 90.
    int firstLive = std::stoi(Text(lines.front()).substr(6));
    int lastOld = std::stoi(Text(oldLines.back()).substr(6));
    EXPECT_EQ(firstLive, lastOld + 1);

    sink.Write(std::string(5000, 'x'));  // one entry above the cap is cut, not let through
    EXPECT_LE(std::filesystem::file_size(log), 1000u);
}

TEST(FileLogSink, InstalledItReceivesTheGamesLog) {
    test::ScratchDir dir;
    int id = FileLogSink::Install(dir.Path());
    // Zero is the failure answer; another value is the id that RemoveSink takes.
    ASSERT_NE(id, 0);
    Log::Write("Form upload completed!");
    Log::RemoveSink(id);
    Log::Write("not after removal");
    auto lines = LinesOf(dir / "duelhall.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "Form upload completed!");

    EXPECT_EQ(FileLogSink::Install(dir / "missing" / "folder"), 0);
}

}  // namespace
}  // namespace dh
