#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerRecord.h"

namespace dh {

// The embedded store's upload log. Every batch of uploads is appended to it as one frame, which
// the store brings to disk before it answers any of them: a few dozen bytes an upload, where a
// write into the players' table costs a 4 KiB page. Now and then the store copies what changed
// into the table in one long pass (a fold) and then needs the log's older files no more.
//
// A log file is DIR/uploads.<generation>.log: a 16-byte header ("DHUPLOG1", the generation) and
// frames one after another. A frame is a 32-byte head (magic, payload length, generation, pings
// counted since the frame before, upload count, CRC-32 of everything but the CRC) and the
// uploads: sequence (8 bytes), score (4), avatar (1), id length (1), name length (1), id, name.
// Numbers are little-endian. A file is made at full size in advance, so that bringing a frame to
// disk never changes the file's size; the log ends at the first frame that does not read back
// whole, of this file's generation and with its CRC: the zeros after the last frame, a frame
// torn by a crash, or a frame of the generation a reused file held before.
class UploadLog {
public:
    static constexpr size_t HeaderBytes = 16;
    static constexpr size_t FrameHeadBytes = 32;

    struct Upload {
        PlayerRecord record;
        uint64_t sequence = 0;
    };
    struct Frame {
        uint64_t pings = 0;
        std::vector<Upload> uploads;
    };

    // An open log file. Appends come from one thread; Sync() may run on another.
    class File {
    public:
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        uint64_t Generation() const { return generation_; }
        const std::filesystem::path& Path() const { return path_; }
        int Descriptor() const { return fd_; }
        // Where the next frame goes: the bytes written so far, header included.
        uint64_t End() const { return end_; }
        // The file's size as made: frames past it would need new space on the disk.
        uint64_t Capacity() const { return capacity_; }
        // Writes the frame at End() and moves End() past it; false (End() unchanged) on failure.
        bool Append(std::string_view frame);

    private:
        friend class UploadLog;
        File(int fd, uint64_t generation, std::filesystem::path path, uint64_t end);
        int fd_;
        uint64_t generation_;
        std::filesystem::path path_;
        uint64_t end_;
        uint64_t capacity_;
    };

    // Appends a frame of `records` with their `sequences` to `out`.
    static void AppendFrame(std::string& out, uint64_t generation, uint64_t pings,
                            const std::vector<PlayerRecord>& records, const std::vector<uint64_t>& sequences);
    // Reads the frame at the start of `data` into `frame`: its length in bytes, or 0 where a log
    // of `generation` ends.
    static size_t ReadFrame(std::string_view data, uint64_t generation, Frame& frame);

    // The log files in `dir`, by generation.
    struct Listed {
        uint64_t generation = 0;
        std::filesystem::path path;
    };
    static std::vector<Listed> List(const std::filesystem::path& dir);

    // Hands every whole frame of the file to `frame`, in order; the offset where the log ends, or
    // -1 with a reason in `error` when the file cannot be read. A file whose header does not name
    // its generation (a reuse cut short by a crash) holds no frames.
    static int64_t Replay(const Listed& file, const std::function<void(Frame&)>& frame, std::string& error);

    // Opens the file of `generation` for appending from `end` (as Replay() found it).
    static std::unique_ptr<File> Reopen(const Listed& file, uint64_t end, std::string& error);

    // A new, empty file of `generation` in `dir`, on disk with its name before it is returned:
    // made from `reuse` (a file whose frames are no longer needed) when given, or else a new file
    // of `bytes` (zeros). nullptr with a reason in `error` on failure. A new file is filled under
    // a temporary name (TemporaryName) and renamed when whole, so that a failed try (a full disk)
    // or a crash half way leaves no file that looks like a log; RemoveLeftovers() clears one.
    static std::unique_ptr<File> Create(const std::filesystem::path& dir, uint64_t generation, uint64_t bytes,
                                        const std::filesystem::path* reuse, std::string& error);

    static std::filesystem::path PathOf(const std::filesystem::path& dir, uint64_t generation);
    static constexpr const char* TemporaryName = "uploads.new";
    static void RemoveLeftovers(const std::filesystem::path& dir);
};

}  // namespace dh
