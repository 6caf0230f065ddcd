#include "HugePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

namespace dh {

namespace {

constexpr size_t PageBytes = size_t{2} << 20;

// An anonymous mapping of `bytes` (whole huge pages) that starts on a huge page, zero-filled;
// throws std::bad_alloc.
void* Map(size_t bytes, bool hugePages) {
    // One huge page more than asked, so that an aligned stretch is in it; the rest is handed back.
    void* raw =
        ::mmap(nullptr, bytes + PageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* start = static_cast<std::byte*>(raw);
    size_t head = (PageBytes - reinterpret_cast<uintptr_t>(start) % PageBytes) % PageBytes;
    if (head > 0) {
        ::munmap(start, head);
    }
    ::munmap(start + head + bytes, PageBytes - head);
#ifdef MADV_HUGEPAGE
    if (hugePages) {
        // Only advice: it fails where the kernel has no huge pages, and the memory stays usable.
        ::madvise(start + head, bytes, MADV_HUGEPAGE);
    }
#endif
    return start + head;
}

}  // namespace

HugeChunks::HugeChunks(size_t chunkBytes, bool hugePages)
    : chunkBytes_(chunkBytes),
      chunksPerRegion_(std::lcm(chunkBytes, PageBytes) / chunkBytes),
      hugePages_(hugePages) {}

HugeChunks::~HugeChunks() {
    Release();
}

HugeChunks::HugeChunks(HugeChunks&& other) noexcept
    : chunkBytes_(other.chunkBytes_),
      chunksPerRegion_(other.chunksPerRegion_),
      hugePages_(other.hugePages_),
      added_(std::exchange(other.added_, 0)),
      prepared_(std::exchange(other.prepared_, 0)),
      regions_(std::exchange(other.regions_, {})) {}

HugeChunks& HugeChunks::operator=(HugeChunks&& other) noexcept {
    if (this != &other) {
        Release();
        chunkBytes_ = other.chunkBytes_;
        chunksPerRegion_ = other.chunksPerRegion_;
        hugePages_ = other.hugePages_;
        added_ = std::exchange(other.added_, 0);
        prepared_ = std::exchange(other.prepared_, 0);
        regions_ = std::exchange(other.regions_, {});
    }
    return *this;
}

void HugeChunks::Release() {
    for (std::byte* region : regions_) {
        ::munmap(region, chunksPerRegion_ * chunkBytes_);
    }
    regions_.clear();
    added_ = 0;
    prepared_ = 0;
}

std::byte* HugeChunks::Chunk(size_t number) {
    while (regions_.size() <= number / chunksPerRegion_) {
        regions_.reserve(regions_.size() + 1);
        regions_.push_back(static_cast<std::byte*>(Map(chunksPerRegion_ * chunkBytes_, hugePages_)));
    }
    return regions_[number / chunksPerRegion_] + chunkBytes_ * (number % chunksPerRegion_);
}

void* HugeChunks::Add() {
    std::byte* chunk = Chunk(added_);
    ++added_;
    return chunk;
}

void HugeChunks::Prepare(size_t chunks) {
    constexpr size_t SmallPage = 4096;
    for (prepared_ = std::max(prepared_, added_); prepared_ < added_ + chunks; ++prepared_) {
        std::byte* chunk = Chunk(prepared_);
        // A write makes the kernel put memory there; a read would only map its shared zero page.
        for (size_t at = 0; at < chunkBytes_; at += SmallPage) {
            *static_cast<volatile std::byte*>(chunk + at) = std::byte{0};
        }
    }
}

}  // namespace dh
