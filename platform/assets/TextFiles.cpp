/*
 * Finds the content folder and reads text files from it by plain name. Read first checks the name
 * with IsPlainName, then tries it as given and with .txt, and passes the first regular file to
 * ReadWholeFile. FindContentDir is a separate static step that yields a folder suitable for the
 * constructor.
 */
#include "platform/assets/TextFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/Log.h"

namespace dh {

TextFiles::TextFiles(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

bool TextFiles::IsPlainName(std::string_view name) {
    // An empty name or "." would mean the folder itself. Two dots are refused anywhere, so "a..b"
    // fails too.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    // The length 3 is given because the set contains a NUL, which would otherwise end it early.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    // Binary mode keeps line endings as they are. An empty file gives an empty text, not nullopt.
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        return std::nullopt;
    return text;
}

std::optional<std::string> TextFiles::Read(std::string_view name) const {
    if (!IsPlainName(name)) {
        Log::Write("text files: refused the name \"" + std::string(name) +
                   "\": only plain file names inside the content folder are read");
        return std::nullopt;
    }
    std::error_code ec;
    for (const std::string& candidate : {std::string(name), std::string(name) + ".txt"}) {
        std::filesystem::path file = contentDir_ / candidate;
        // With an error code nothing is thrown; a failed check just moves on to the next
        // candidate.
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        std::optional<std::string> read = ReadWholeFile(file);
        if (!read) {
            Log::Write("text files: cannot read " + file.string());
            // A file that exists but cannot be read ends the search; the .txt form is not tried in
            // its place.
            return std::nullopt;
        }
        std::string text = std::move(*read);
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        return text;
    }
    Log::Write("text files: no file \"" + std::string(name) + "\" in " + contentDir_.string());
    return std::nullopt;
}

std::filesystem::path TextFiles::FindContentDir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path executable;
    // Without a slash, argv0 is only a command name and does not tell where the executable lies.
    if (argv0 && std::string_view(argv0).find('/') != std::string_view::npos)
        executable = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec);
    if (executable.empty() || ec)
        executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!executable.empty() && !ec) {
        // Two steps up from /usr/bin/game is /usr, giving /usr/share/duelhall/content.
        std::filesystem::path installed =
            executable.parent_path().parent_path() / "share" / "duelhall" / "content";
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    std::filesystem::path source = DUELHALL_SOURCE_CONTENT_DIR;
    if (std::filesystem::is_directory(source, ec))
        return source;
    // Relative to the working directory, and returned without a check that it exists.
    return "./content";
}

}  // namespace dh
