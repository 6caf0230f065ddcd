#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UploadLog.h"

namespace dh {

// The embedded store's log files as files: which ones the table covers already (spares, to be
// reused as new ones), which it does not yet (unfolded), and making the next one. The store's
// fold thread owns it (and the start before that thread runs).
//
// A new file is a spare renamed when there is one, so that a fold needs no new space on the disk;
// else a file of `fileBytes` made new, tried only while the disk has that much free. One spare is
// kept: the others are removed once folded. Files folded whole are spares; the writer's file is
// neither list's.
class LogFiles {
public:
    using FreeBytes = std::function<uint64_t(const std::filesystem::path& dir)>;

    LogFiles(std::filesystem::path dir, uint64_t fileBytes, FreeBytes freeBytes);

    const std::filesystem::path& Dir() const { return dir_; }

    // At start: the folder's log files, by generation; those up to `folded` become spares, the
    // others are returned to be replayed (and are unfolded until Folded()). `highest`: the
    // highest generation there is, or `folded`.
    std::vector<UploadLog::Listed> Sort(uint64_t folded, uint64_t& highest);

    // The next file, of `generation`: a spare renamed, or a new file. nullptr with a reason.
    std::unique_ptr<UploadLog::File> Make(uint64_t generation, std::string& error);
    // `file`, folded whole, started over under `generation` in place (no new space needed).
    std::unique_ptr<UploadLog::File> Restart(const std::filesystem::path& file, uint64_t generation,
                                             std::string& error);

    void AddUnfolded(const std::filesystem::path& file) { unfolded_.push_back(file); }
    bool TakeUnfolded(const std::filesystem::path& file);  // false when it was not among them
    bool HasUnfolded() const { return !unfolded_.empty(); }
    // Every unfolded file is in the table now: they are spares, and all spares but the newest go.
    void Folded();

    size_t Spares() const { return spares_.size(); }
    // Bytes free on the folder's disk now; from any thread.
    uint64_t FreeNow() const { return freeBytes_(dir_); }

private:
    void KeepOneSpare();

    std::filesystem::path dir_;
    uint64_t fileBytes_;
    FreeBytes freeBytes_;
    std::vector<std::filesystem::path> spares_;    // oldest first
    std::vector<std::filesystem::path> unfolded_;  // oldest first
};

}  // namespace dh
