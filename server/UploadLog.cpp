/*
 * Writes and reads the upload log: files named by generation, each a header followed by frames
 * that carry the same generation and a CRC. AppendFrame encodes a batch into a string and
 * File::Append writes it at the file's end without syncing, which is left to the caller. For a
 * restart, List finds the files in order and Replay hands on their frames up to the first that is
 * not whole; the offset it returns is where Reopen can go on appending. Create makes a file from
 * zeros or from an old log file, and syncs it before handing it out.
 */
#include "UploadLog.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace dh {

namespace {

constexpr char FileMagic[8] = {'D', 'H', 'U', 'P', 'L', 'O', 'G', '1'};
constexpr uint32_t FrameMagic = 0x46505544;  // "DUPF"
// A frame is one batch; no batch comes near this, and a length past it is not a frame.
constexpr uint32_t MaxPayloadBytes = 64u << 20;
// Sequence 8, score 4, image number 1, id length 1 and name length 1 make 15. AppendFrame's order
// of fields and ReadFrame's offsets must change together with this.
constexpr size_t UploadHeadBytes = 15;

// Passing an earlier result as `crc` continues it: the inversion on entry undoes the one on
// return, so the CRC of A, fed in with B, is that of A followed by B. FrameCrc uses this to skip
// the CRC field.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    }
    return ~crc;
}

// Writes the lowest byte first on every host, so the file format does not depend on the machine:
// the uint32_t 0x01020304 appends 04 03 02 01.
template <class T>
void Put(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
    }
}

// The inverse of Put, byte by byte, so `at` needs no alignment. The caller must have checked that
// sizeof(T) bytes are there.
template <class T>
T Get(const uint8_t* at) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    }
    return static_cast<T>(value);
}

// The CRC of a frame covers its head but the CRC field (the last four bytes), then its payload.
uint32_t FrameCrc(const uint8_t* frame, size_t payloadBytes) {
    uint32_t crc = Crc32(frame, UploadLog::FrameHeadBytes - 4);
    return Crc32(frame + UploadLog::FrameHeadBytes, payloadBytes, crc);
}

// pwrite may write less than asked, so this goes on from where it stopped. On false, part of the
// data may already be in the file.
bool WriteAll(int fd, const char* data, size_t size, uint64_t offset) {
    while (size > 0) {
        ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

// Replay compares all these bytes, so a file whose generation does not match its name counts as
// holding no frames.
std::string Header(uint64_t generation) {
    std::string header(FileMagic, sizeof FileMagic);
    Put<uint64_t>(header, generation);
    return header;
}

// Syncing a file does not promise that its name survives a crash; after a rename the folder itself
// has to be synced.
bool SyncFolder(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Reads errno, so call it before a close or unlink that could overwrite the cause.
std::string Reason(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

// Takes over the descriptor, which the destructor closes. The capacity is the file's size, zeros
// written in advance included, and falls back to `end` if fstat fails.
UploadLog::File::File(int fd, uint64_t generation, std::filesystem::path path, uint64_t end)
    : fd_(fd), generation_(generation), path_(std::move(path)), end_(end), capacity_(end) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        capacity_ = std::max<uint64_t>(end_, static_cast<uint64_t>(info.st_size));
    }
}

UploadLog::File::~File() {
    ::close(fd_);
}

// After a failed write end_ stays where it was, so the next frame overwrites the partial one
// instead of following it, where Replay would never reach it.
bool UploadLog::File::Append(std::string_view frame) {
    if (!WriteAll(fd_, frame.data(), frame.size(), end_)) {
        return false;
    }
    end_ += frame.size();
    return true;
}

// Appends to whatever `out` already holds. `sequences` needs an entry for every record, matched by
// position.
void UploadLog::AppendFrame(std::string& out, uint64_t generation, uint64_t pings,
                            const std::vector<PlayerRecord>& records,
                            const std::vector<uint64_t>& sequences) {
    size_t start = out.size();
    // Leaves room for the head, which needs the payload's length and is filled in last.
    out.resize(start + FrameHeadBytes);
    for (size_t i = 0; i < records.size(); ++i) {
        const PlayerRecord& record = records[i];
        // The decoder holds ids to 20 digits and names to 24 code points; the index to 255 bytes.
        size_t idBytes = std::min<size_t>(record.id.size(), 255);
        size_t nameBytes = std::min<size_t>(record.username.size(), 255);
        Put<uint64_t>(out, sequences[i]);
        Put<int32_t>(out, record.score);
        Put<uint8_t>(out, static_cast<uint8_t>(record.profileImageNumber));
        Put<uint8_t>(out, static_cast<uint8_t>(idBytes));
        Put<uint8_t>(out, static_cast<uint8_t>(nameBytes));
        out.append(record.id, 0, idBytes);
        out.append(record.username, 0, nameBytes);
    }
    // Head layout: magic at 0, payload length at 4, generation at 8, pings at 16, upload count at
    // 24, CRC at 28. An upload with a 5-byte id and a 3-byte name adds 15 + 8 = 23 to the payload
    // length.
    std::string head;
    Put<uint32_t>(head, FrameMagic);
    Put<uint32_t>(head, static_cast<uint32_t>(out.size() - start - FrameHeadBytes));
    Put<uint64_t>(head, generation);
    Put<uint64_t>(head, pings);
    Put<uint32_t>(head, static_cast<uint32_t>(records.size()));
    std::memcpy(out.data() + start, head.data(), head.size());
    // Taken only now, as the appends above may have moved the string's storage.
    auto* frame = reinterpret_cast<uint8_t*>(out.data() + start);
    uint32_t crc = FrameCrc(frame, out.size() - start - FrameHeadBytes);
    for (size_t i = 0; i < 4; ++i) {
        frame[FrameHeadBytes - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
}

// Returns the bytes the frame takes up, or 0 when none starts here; after a 0, `frame` may be
// partly filled and must not be used.
size_t UploadLog::ReadFrame(std::string_view data, uint64_t generation, Frame& frame) {
    if (data.size() < FrameHeadBytes) {
        return 0;
    }
    const auto* head = reinterpret_cast<const uint8_t*>(data.data());
    uint32_t payloadBytes = Get<uint32_t>(head + 4);
    // The order matters: the length is checked against the data before FrameCrc reads that many
    // bytes, and the size test above keeps the subtraction from wrapping. The generation check
    // turns away intact frames left from a reused file's earlier life.
    if (Get<uint32_t>(head) != FrameMagic || payloadBytes > MaxPayloadBytes ||
        payloadBytes > data.size() - FrameHeadBytes || Get<uint64_t>(head + 8) != generation ||
        Get<uint32_t>(head + 28) != FrameCrc(head, payloadBytes)) {
        return 0;
    }
    frame.pings = Get<uint64_t>(head + 16);
    uint32_t count = Get<uint32_t>(head + 24);
    frame.uploads.clear();
    const uint8_t* at = head + FrameHeadBytes;
    const uint8_t* end = at + payloadBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < static_cast<ptrdiff_t>(UploadHeadBytes)) {
            return 0;
        }
        Upload upload;
        upload.sequence = Get<uint64_t>(at);
        upload.record.score = Get<int32_t>(at + 8);
        upload.record.profileImageNumber = at[12];
        size_t idBytes = at[13];
        size_t nameBytes = at[14];
        at += UploadHeadBytes;
        // Compares lengths instead of moving the pointer first, so `at` never passes `end`.
        if (static_cast<size_t>(end - at) < idBytes + nameBytes) {
            return 0;
        }
        upload.record.id.assign(reinterpret_cast<const char*>(at), idBytes);
        upload.record.username.assign(reinterpret_cast<const char*>(at + idBytes), nameBytes);
        at += idBytes + nameBytes;
        frame.uploads.push_back(std::move(upload));
    }
    // A CRC that matches a payload of other lengths than its count says is no frame of ours.
    return at == end ? FrameHeadBytes + payloadBytes : 0;
}

std::filesystem::path UploadLog::PathOf(const std::filesystem::path& dir, uint64_t generation) {
    return dir / ("uploads." + std::to_string(generation) + ".log");
}

void UploadLog::RemoveLeftovers(const std::filesystem::path& dir) {
    ::unlink((dir / TemporaryName).c_str());
}

// Names that do not fit the pattern are skipped, and a folder that cannot be opened gives an empty
// list.
std::vector<UploadLog::Listed> UploadLog::List(const std::filesystem::path& dir) {
    std::vector<Listed> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        constexpr std::string_view Prefix = "uploads.";
        constexpr std::string_view Suffix = ".log";
        if (name.size() <= Prefix.size() + Suffix.size() || !name.starts_with(Prefix) ||
            !name.ends_with(Suffix)) {
            continue;
        }
        std::string_view digits(name.data() + Prefix.size(), name.size() - Prefix.size() - Suffix.size());
        uint64_t generation = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), generation);
        // Building the name again from the number allows only one spelling per generation:
        // uploads.007.log parses as 7 but does not equal uploads.7.log. A number too large for
        // uint64_t fails in from_chars.
        if (error == std::errc() && end == digits.data() + digits.size() &&
            PathOf(dir, generation) == entry.path()) {
            files.push_back({generation, entry.path()});
        }
    }
    // Directory order is unspecified, and sorting by name would put 10 before 9.
    std::sort(files.begin(), files.end(),
              [](const Listed& a, const Listed& b) { return a.generation < b.generation; });
    return files;
}

// Returns the offset after the last whole frame, or -1 with a reason when the file cannot be read;
// frames already handed to `each` stay handed over. The one Frame is refilled each time, so `each`
// may move its contents out but must not keep a reference.
int64_t UploadLog::Replay(const Listed& file, const std::function<void(Frame&)>& each, std::string& error) {
    int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot open", file.path);
        return -1;
    }
    // Read in large pieces; a frame cut by a piece's end is read again at the start of the next.
    std::string buffer;
    size_t filled = 0;
    size_t at = 0;        // the next frame, in buffer
    uint64_t offset = 0;  // of buffer[0] in the file
    bool eof = false;
    // Drops the consumed bytes, then reads until the buffer is full or the file ends. It moves and
    // may reallocate the buffer, so views into it are void afterwards; the loop below builds
    // `rest` anew each round.
    auto fill = [&](size_t need) {
        buffer.erase(0, at);
        offset += at;
        filled -= at;
        at = 0;
        buffer.resize(std::max<size_t>({buffer.size(), need, 4u << 20}));
        while (!eof && filled < buffer.size()) {
            ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return false;
            }
            // The room asked for is never zero here, so a read of 0 can only mean the end of the
            // file.
            eof = got == 0;
            filled += static_cast<size_t>(got);
        }
        return true;
    };
    if (!fill(HeaderBytes)) {
        error = Reason("cannot read", file.path);
        ::close(fd);
        return -1;
    }
    // A short or foreign header is not an error: the file counts as an empty log, with its end
    // just after the header.
    if (filled < HeaderBytes || std::string_view(buffer.data(), HeaderBytes) != Header(file.generation)) {
        ::close(fd);
        return HeaderBytes;
    }
    at = HeaderBytes;
    Frame frame;
    for (;;) {
        std::string_view rest(buffer.data() + at, filled - at);
        if (size_t used = ReadFrame(rest, file.generation, frame)) {
            each(frame);
            at += used;
            continue;
        }
        // No whole frame here: the log ends, unless more of the file could complete one.
        size_t need = FrameHeadBytes;
        // The head's length, not yet proven by the CRC, serves only to decide how much to read.
        // With 100 bytes left and a payload of 200, the frame needs 232, so the buffer is refilled
        // and the frame tried again.
        if (rest.size() >= FrameHeadBytes) {
            uint32_t payloadBytes = Get<uint32_t>(reinterpret_cast<const uint8_t*>(rest.data()) + 4);
            if (payloadBytes > MaxPayloadBytes) {
                break;
            }
            need += payloadBytes;
        }
        // With all the bytes it asks for present, a refused frame is final. Since fill() ends with
        // `need` bytes or at the end of the file, the same position is not refilled forever.
        if (eof || rest.size() >= need) {
            break;
        }
        if (!fill(need)) {
            error = Reason("cannot read", file.path);
            ::close(fd);
            return -1;
        }
    }
    ::close(fd);
    return static_cast<int64_t>(offset + at);
}

// Opens without truncating: frames before `end` stay, and new ones overwrite whatever follows it.
std::unique_ptr<UploadLog::File> UploadLog::Reopen(const Listed& file, uint64_t end, std::string& error) {
    int fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot open", file.path);
        return nullptr;
    }
    return std::unique_ptr<File>(new File(fd, file.generation, file.path, end));
}

// With `reuse`, an old file is renamed and only its header rewritten, which needs no new space for
// data; otherwise a file of `bytes` zeros is built. Either way appending starts right after the
// header.
std::unique_ptr<UploadLog::File> UploadLog::Create(const std::filesystem::path& dir, uint64_t generation,
                                                   uint64_t bytes, const std::filesystem::path* reuse,
                                                   std::string& error) {
    std::filesystem::path path = PathOf(dir, generation);
    int fd = -1;
    if (reuse) {
        // Its old frames stay behind the new header, of another generation: they end the log.
        if (::rename(reuse->c_str(), path.c_str()) != 0) {
            error = Reason("cannot rename " + reuse->string() + " to", path);
            return nullptr;
        }
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        std::filesystem::path temporary = dir / TemporaryName;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = Reason("cannot create", temporary);
            return nullptr;
        }
        // Zeros written, not only allocated: the first sync of each block would otherwise also
        // have to record in the file system that the block now holds data.
        std::string zeros(1u << 20, '\0');
        std::string header = Header(generation);
        bool ok = true;
        // The last piece is cut to fit: 2.5 MiB is written as 1, 1 and 0.5.
        for (uint64_t at = 0; ok && at < bytes; at += zeros.size()) {
            ok = WriteAll(fd, zeros.data(), std::min<uint64_t>(zeros.size(), bytes - at), at);
        }
        // The header goes over the first zeros, and all of it is synced before the rename, so the
        // final name never stands for a half-written file.
        ok = ok && WriteAll(fd, header.data(), header.size(), 0) && ::fdatasync(fd) == 0;
        if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
            error = Reason("cannot write", path);
            ::close(fd);
            ::unlink(temporary.c_str());
            return nullptr;
        }
        if (!SyncFolder(dir)) {
            error = Reason("cannot write", path);
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<File>(new File(fd, generation, path, HeaderBytes));
    }
    if (fd < 0) {
        error = Reason("cannot open", path);
        return nullptr;
    }
    std::string header = Header(generation);
    // The new header and name must both be on disk before a frame is appended: under the old
    // header, a replay would not accept the new frames.
    if (!WriteAll(fd, header.data(), header.size(), 0) || ::fdatasync(fd) != 0 || !SyncFolder(dir)) {
        error = Reason("cannot write", path);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<File>(new File(fd, generation, path, HeaderBytes));
}

}  // namespace dh
