#pragma once
// The packaged text files of the game (the language files among them), read by plain name from
// the content folder. A name is a file name, never a path: nothing outside the folder is read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dh {

// The largest content file the game reads; the biggest it ships is a few kilobytes.
inline constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;

// The whole of a file as bytes; nullopt when it is missing, is a folder or anything else that is
// not a plain file, is larger than kMaxContentFileBytes, or a read fails part-way. Never throws.
// Says nothing itself: `why` (when given) gets the reason, and each caller reports the file in
// its own words.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* why = nullptr);

// ReadWholeFile for the content loaders: a file that cannot be read is said to `warn` in their
// words for a bad entry, "<file name>:0: cannot read <path>: <reason>".
std::optional<std::string> ReadContentFile(const std::filesystem::path& file,
                                           const std::function<void(std::string)>& warn);

class TextFiles {
public:
    explicit TextFiles(std::filesystem::path contentDir);

    // The text of <contentDir>/<name>, else of <contentDir>/<name>.txt; nullopt (with a log line)
    // when neither exists or the name is not a plain file name. A leading UTF-8 byte-order mark
    // is dropped so that it never becomes part of the first line.
    std::optional<std::string> Read(std::string_view name) const;

    const std::filesystem::path& ContentDir() const { return contentDir_; }

    // Where the installed game keeps its content: <prefix>/share/duelhall/content for an
    // executable in <prefix>/bin, else the source tree's content folder the build was made from,
    // else ./content. argv0 is used when it holds a path, else the running executable.
    static std::filesystem::path FindContentDir(const char* argv0);

    static bool IsPlainName(std::string_view name);

private:
    std::filesystem::path contentDir_;
};

}  // namespace dh
