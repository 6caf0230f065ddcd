/*
 * Reads whole files under a size limit and turns a failed read into a reason text. ReadWholeFile
 * does the checks and the reading; ReadContentFile passes its reason to a loader's callback, while
 * TextFiles::Read first vets the name, tries it with and without ".txt", and logs what went wrong.
 * FindContentDir picks a folder that a TextFiles can be made with.
 */
#include "platform/assets/TextFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"

namespace dh {

TextFiles::TextFiles(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

bool TextFiles::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    // The length 3 is needed because the set holds a NUL, at which a plain literal would end. A
    // leading slash would make the path absolute and replace the content folder; a NUL would cut
    // the name short in fopen.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::string> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(file, ec);
    // A file that is merely absent may set `ec` too, so that code becomes "no such file"; other
    // errors keep the system's message.
    if (ec || !std::filesystem::exists(status))
        return fail(ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such file");
    if (std::filesystem::is_directory(status))
        return fail("a folder where a file was expected");
    // Opening a pipe could block, and its size would say nothing about what it delivers.
    if (!std::filesystem::is_regular_file(status))
        return fail("not a plain file");
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        return fail(ec.message());
    if (size > kMaxContentFileBytes) {
        return fail("too large: " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kMaxContentFileBytes) + " a content file may have");
    }
    // Plain C reads: a stream would throw on some errors (reading a folder), and a read error
    // must be a reason, never an abort.
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return fail(std::strerror(errno));
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    // fread gives 0 both at the end and on an error; ferror tells them apart below.
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
        // The file may grow after its size was taken.
        if (text.size() > kMaxContentFileBytes) {
            std::fclose(in);
            return fail("too large: more than the " + std::to_string(kMaxContentFileBytes) +
                        " bytes a content file may have");
        }
    }
    bool failed = std::ferror(in) != 0;
    // Saved before fclose, which may change errno.
    int error = errno;
    std::fclose(in);
    if (failed)
        return fail(std::string("read failed: ") + std::strerror(error));
    return text;
}

std::optional<std::string> ReadContentFile(const std::filesystem::path& file,
                                           const std::function<void(std::string)>& warn) {
    std::string why;
    std::optional<std::string> text = ReadWholeFile(file, &why);
    // `warn` is called unchecked, so it must hold a function.
    if (!text)
        warn(file.filename().string() + ":0: cannot read " + file.string() + ": " + why);
    return text;
}

std::optional<std::string> TextFiles::Read(std::string_view name) const {
    if (!IsPlainName(name)) {
        Log::Write("text files: refused the name \"" + std::string(name) +
                   "\": only plain file names inside the content folder are read");
        return std::nullopt;
    }
    std::error_code ec;
    // The first candidate that exists settles the result: if "en" is there but cannot be read,
    // "en.txt" is not tried.
    for (const std::string& candidate : {std::string(name), std::string(name) + ".txt"}) {
        std::filesystem::path file = contentDir_ / candidate;
        if (!std::filesystem::exists(file, ec))
            continue;
        std::string why;
        std::optional<std::string> read = ReadWholeFile(file, &why);
        if (!read) {
            Log::Write("text files: cannot read " + file.string() + ": " + why);
            return std::nullopt;
        }
        std::string text = std::move(*read);
        // rfind from position 0 looks only at the start of the text.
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
    // Without a slash the program was found through PATH, and absolute() would wrongly place it in
    // the current folder.
    if (argv0 && std::string_view(argv0).find('/') != std::string_view::npos)
        executable = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec);
    if (executable.empty() || ec)
        executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!executable.empty() && !ec) {
        // /opt/x/bin/game gives /opt/x/share/duelhall/content.
        std::filesystem::path installed =
            executable.parent_path().parent_path() / "share" / "duelhall" / "content";
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    std::filesystem::path source = DUELHALL_SOURCE_CONTENT_DIR;
    if (std::filesystem::is_directory(source, ec))
        return source;
    // Returned without a check; if the folder is missing, Read logs "no file" for the name asked.
    return "./content";
}

}  // namespace dh
