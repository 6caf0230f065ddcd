#include "LogFiles.h"

#include <algorithm>
#include <cassert>

namespace dh {

LogFiles::LogFiles(std::filesystem::path dir, uint64_t fileBytes, FreeBytes freeBytes)
    : dir_(std::move(dir)), fileBytes_(fileBytes), freeBytes_(std::move(freeBytes)) {
    if (!freeBytes_) {
        freeBytes_ = [](const std::filesystem::path& dir) {
            std::error_code ec;
            auto space = std::filesystem::space(dir, ec);
            return ec ? UINT64_MAX : static_cast<uint64_t>(space.available);
        };
    }
}

std::vector<UploadLog::Listed> LogFiles::Sort(uint64_t folded, uint64_t& highest) {
    std::vector<UploadLog::Listed> toReplay;
    highest = folded;
    for (auto& file : UploadLog::List(dir_)) {
        highest = std::max(highest, file.generation);
        if (file.generation <= folded) {
            spares_.push_back(file.path);
        } else {
            unfolded_.push_back(file.path);
            toReplay.push_back(std::move(file));
        }
    }
    KeepOneSpare();
    return toReplay;
}

std::unique_ptr<UploadLog::File> LogFiles::Make(uint64_t generation, std::string& error) {
    // A spare that could not be made the new file is given up: it may be renamed already, and the
    // next try makes a file of its own.
    if (!spares_.empty()) {
        std::filesystem::path reuse = spares_.back();
        spares_.pop_back();
        return UploadLog::Create(dir_, generation, fileBytes_, &reuse, error);
    }
    // Not tried without the room for it: filling most of a full disk with zeros once a second
    // would take the space a fold needs.
    uint64_t available = freeBytes_(dir_);
    if (available < fileBytes_) {
        error = "a new log file needs " + std::to_string(fileBytes_ >> 10) + " KiB, and " +
                std::to_string(available >> 10) + " KiB are free";
        return nullptr;
    }
    return UploadLog::Create(dir_, generation, fileBytes_, nullptr, error);
}

std::unique_ptr<UploadLog::File> LogFiles::Restart(const std::filesystem::path& file, uint64_t generation,
                                                   std::string& error) {
    std::erase(spares_, file);
    assert(std::find(unfolded_.begin(), unfolded_.end(), file) == unfolded_.end() &&
           "only a file folded whole starts over");
    return UploadLog::Create(dir_, generation, fileBytes_, &file, error);
}

bool LogFiles::TakeUnfolded(const std::filesystem::path& file) {
    return std::erase(unfolded_, file) > 0;
}

void LogFiles::Folded() {
    spares_.insert(spares_.end(), unfolded_.begin(), unfolded_.end());
    unfolded_.clear();
    KeepOneSpare();
}

void LogFiles::KeepOneSpare() {
    while (spares_.size() > 1) {
        std::error_code ignored;
        std::filesystem::remove(spares_.front(), ignored);
        spares_.erase(spares_.begin());
    }
}

}  // namespace dh
