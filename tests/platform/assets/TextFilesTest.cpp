/*
 * Checks reading content files against real files and folders in a scratch directory. TextFiles
 * takes a plain name, looks in its content folder and logs a failed read, while ReadWholeFile
 * takes a path and hands the reason back to its caller. The tests cover name lookup, unreadable
 * entries, refused names and the search for the content folder.
 */
#include "platform/assets/TextFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/support/CapturedLog.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

// Binary mode keeps line endings and the byte-order mark exactly as given. The stream closes
// within the statement, so the bytes can be read at once.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(TextFiles, ReadsByNameWithOrWithoutTxt) {
    test::ScratchDir dir;
    WriteFile(dir / "content" / "lan_en", "a\nA\r\nb\nB");
    WriteFile(dir / "content" / "lan_ru.txt", "\xEF\xBB\xBFключ\nперевод\n");
    // With both files present, the exact name must win over the one with ".txt" added.
    WriteFile(dir / "content" / "both", "exact");
    WriteFile(dir / "content" / "both.txt", "with txt");
    TextFiles files(dir / "content");

    EXPECT_EQ(files.Read("lan_en"), "a\nA\r\nb\nB");
    EXPECT_EQ(files.Read("lan_ru"), "ключ\nперевод\n") << "the byte-order mark must not reach the first key";
    EXPECT_EQ(files.Read("lan_ru.txt"), "ключ\nперевод\n");
    EXPECT_EQ(files.Read("both"), "exact");

    test::CapturedLog log;
    EXPECT_FALSE(files.Read("lan_de"));
    EXPECT_TRUE(log.Has({"lan_de"}));
}

// Whatever stands where a file should be, the read says why it failed, and never throws.
TEST(TextFiles, AFileThatCannotBeReadGivesItsReason) {
    test::ScratchDir dir;
    WriteFile(dir / "ok.json", "{}");
    std::filesystem::create_directories(dir / "folder.json");
    // Opening a pipe that has no writer would normally block, so this case also shows that the
    // read does not hang on one.
    ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    // Sparse: the size is there, the disk space is not.
    { std::ofstream(dir / "large.json", std::ios::binary); }
    // One byte over the limit, 16777216 + 1 = 16777217, is the smallest size that must be refused.
    std::filesystem::resize_file(dir / "large.json", kMaxContentFileBytes + 1);
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {"missing.json", "no such file"},
        {"folder.json", "a folder where a file was expected"},
        {"pipe.json", "not a plain file"},
        {"large.json", "too large: 16777217 bytes, more than the 16777216 a content file may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a reason left from the previous one cannot pass for
        // this one's.
        std::string why;
        EXPECT_EQ(ReadWholeFile(dir / c.name, &why), std::nullopt);
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(ReadWholeFile(dir / "ok.json"), "{}");

    test::CapturedLog log;
    // The same kind of obstacle met through TextFiles: the caller gets no value, and the log gives
    // the full path and the reason.
    std::filesystem::create_directories(dir / "content" / "lan_en");
    EXPECT_EQ(TextFiles(dir / "content").Read("lan_en"), std::nullopt);
    EXPECT_TRUE(log.Has({"text files: cannot read ", (dir / "content" / "lan_en").string(),
                         ": a folder where a file was expected"}));
}

TEST(TextFiles, RefusesAnythingButAPlainName) {
    test::ScratchDir dir;
    // This file and the one in the sub-folder really exist, so a name let through by mistake would
    // read something and fail the test.
    WriteFile(dir / "secret", "outside the content folder");
    WriteFile(dir / "content" / "sub" / "file", "in a sub-folder");
    TextFiles files(dir / "content");
    for (const std::string& name :
         {std::string("../secret"), std::string(".."), std::string("sub/file"), std::string("sub\\file"),
          (dir / "secret").string(), std::string(""), std::string("."), std::string("a\0b", 3)}) {
        // The names include an absolute path, which would replace the content folder when joined
        // to it. The one with a null byte is built with its length, 3, since otherwise the string
        // would end at "a".
        SCOPED_TRACE(name);
        test::CapturedLog log;
        EXPECT_FALSE(files.Read(name));
        EXPECT_TRUE(log.Has({"text files:", "refused"}));
    }
    // A folder of that name is not a text file.
    test::CapturedLog log;
    EXPECT_FALSE(files.Read("sub"));
}

TEST(TextFiles, FindsTheInstalledContentFolderElseTheSourceOne) {
    test::ScratchDir dir;
    WriteFile(dir / "prefix" / "bin" / "duelhall", "");
    // The installed layout is found from the executable's path: from prefix/bin/duelhall to
    // prefix/share/duelhall/content.
    std::filesystem::create_directories(dir / "prefix" / "share" / "duelhall" / "content");
    std::string executable = (dir / "prefix" / "bin" / "duelhall").string();
    EXPECT_EQ(TextFiles::FindContentDir(executable.c_str()),
              dir / "prefix" / "share" / "duelhall" / "content");

    WriteFile(dir / "bare" / "bin" / "duelhall", "");
    std::string bare = (dir / "bare" / "bin" / "duelhall").string();
    // This prefix has no share folder, so the result depends on the machine: the source content
    // folder if it exists there, else "./content". A null executable path must lead to the same
    // fallback.
    std::filesystem::path expected = std::filesystem::is_directory(DUELHALL_SOURCE_CONTENT_DIR)
                                         ? std::filesystem::path(DUELHALL_SOURCE_CONTENT_DIR)
                                         : std::filesystem::path("./content");
    EXPECT_EQ(TextFiles::FindContentDir(bare.c_str()), expected);
    EXPECT_EQ(TextFiles::FindContentDir(nullptr), expected);
}

}  // namespace
}  // namespace dh
