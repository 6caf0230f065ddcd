#pragma once
// Keeps the game's log in duelhall.log beside the preference store, so a player's report can come
// with what happened. Each entry is one line, stamped with the UTC time; line breaks inside an
// entry are written as "\n". The file is appended to across runs and rotated to duelhall.log.1
// when it would pass its size cap, so it never grows without bound.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace dh {

class FileLogSink {
public:
    static constexpr const char* kFileName = "duelhall.log";
    static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;

    explicit FileLogSink(const std::filesystem::path& dir, std::uintmax_t maxBytes = kDefaultMaxBytes);
    ~FileLogSink();
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }
    void Write(std::string_view line);

    // Installs a sink for dir on the game's log; returns the sink id (0 when the file cannot be
    // opened). The sink lives until the id is removed.
    static int Install(const std::filesystem::path& dir);

private:
    bool OpenFile();
    void Rotate();

    std::filesystem::path path_;
    std::uintmax_t maxBytes_;
    std::uintmax_t size_ = 0;
    std::FILE* file_ = nullptr;
    bool reportedFailure_ = false;
};

}  // namespace dh
