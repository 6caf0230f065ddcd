#pragma once

#include <unistd.h>

#include <cstdint>

namespace dh {

// A stretch of an open file that an answer carries as its body. The front reads it piece by piece
// as the client takes it, so a large file sent to a slow client costs one descriptor and a small
// buffer, not the whole file in memory for as long as the download lasts.
struct FileSlice {
    FileSlice(int descriptor, uint64_t start, uint64_t bytes)
        : fd(descriptor), offset(start), length(bytes) {}
    ~FileSlice() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FileSlice(const FileSlice&) = delete;
    FileSlice& operator=(const FileSlice&) = delete;

    int fd;
    uint64_t offset;
    uint64_t length;
};

}  // namespace dh
