#include "platform/system/FileLogSink.h"

#include <memory>
#include <string>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/system/UtcClock.h"

namespace dh {

FileLogSink::FileLogSink(const std::filesystem::path& dir, std::uintmax_t maxBytes)
    : path_(dir / kFileName), maxBytes_(maxBytes) {
    if (!OpenFile())
        Log::Write("log: cannot open the log file " + path_.string());
}

FileLogSink::~FileLogSink() {
    if (file_)
        std::fclose(file_);
}

bool FileLogSink::OpenFile() {
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_)
        return false;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path_, ec);
    size_ = ec ? 0 : size;
    return true;
}

void FileLogSink::Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, path_.string() + ".1", ec);
    // Without the rename the file is emptied instead: the cap matters more than old lines.
    if (ec)
        std::filesystem::resize_file(path_, 0, ec);
    OpenFile();
}

void FileLogSink::Write(std::string_view line) {
    if (!file_)
        return;
    std::string entry = UtcClock::IsoStamp(UtcClock::Now()) + " " + Log::OneLine(line) + "\n";
    if (size_ > 0 && size_ + entry.size() > maxBytes_)
        Rotate();
    if (!file_)
        return;
    // One entry longer than the cap is cut rather than breaking the cap.
    if (entry.size() > maxBytes_) {
        entry.resize(static_cast<size_t>(maxBytes_));
        entry.back() = '\n';
    }
    size_t written = std::fwrite(entry.data(), 1, entry.size(), file_);
    std::fflush(file_);
    size_ += written;
    if (written != entry.size() && !reportedFailure_) {
        // Not through the log: that would come straight back here.
        std::fprintf(stderr, "log: writing %s failed; later lines may be missing\n", path_.c_str());
        reportedFailure_ = true;
    }
}

int FileLogSink::Install(const std::filesystem::path& dir) {
    auto sink = std::make_shared<FileLogSink>(dir);
    if (!sink->IsOpen())
        return 0;
    return Log::AddSink([sink](std::string_view line) { sink->Write(line); });
}

}  // namespace dh
