#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dh {

// Memory for the big arrays the rank index walks at random (its nodes, their arena offsets, the
// id table): anonymous mappings aligned to 2 MiB that the kernel is asked to back with huge
// pages. A walk through hundreds of megabytes of 4 KiB pages misses the TLB at nearly every
// step, and in a virtual machine each miss walks two page tables. Where huge pages are off, or
// none is free, the memory works the same, only slower. Memory is counted as it is touched, a
// huge page at a time.
namespace huge_pages {
constexpr size_t PageBytes = size_t{2} << 20;
// `bytes` rounded up to whole huge pages, zero-filled; throws std::bad_alloc.
void* Map(size_t bytes);
void Unmap(void* data, size_t bytes);
}  // namespace huge_pages

// For std::vector: arrays of a huge page or more are mapped as above, smaller ones come from the
// usual heap.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        size_t bytes = count * sizeof(T);
        if (bytes < huge_pages::PageBytes) {
            return std::allocator<T>().allocate(count);
        }
        return static_cast<T*>(huge_pages::Map(bytes));
    }
    void deallocate(T* data, size_t count) noexcept {
        size_t bytes = count * sizeof(T);
        if (bytes < huge_pages::PageBytes) {
            std::allocator<T>().deallocate(data, count);
        } else {
            huge_pages::Unmap(data, bytes);
        }
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

// Fixed-size chunks of one kind cut from such mappings, a few huge pages at a time. Chunks never
// move and are handed back only all together.
class HugeChunks {
public:
    explicit HugeChunks(size_t chunkBytes);
    ~HugeChunks();
    HugeChunks(HugeChunks&& other) noexcept;
    HugeChunks& operator=(HugeChunks&& other) noexcept;
    HugeChunks(const HugeChunks&) = delete;
    HugeChunks& operator=(const HugeChunks&) = delete;

    // A new chunk of zero bytes, aligned for any element type; throws std::bad_alloc.
    void* Add();
    // Maps and touches the next `chunks` chunks now, so that adding them later costs no page
    // fault: a fault on a huge page clears 2 MiB and may wait for the kernel to compact memory,
    // which an owner that adds chunks while others wait for it should do beforehand.
    void Prepare(size_t chunks);
    size_t ChunkBytes() const { return chunkBytes_; }

private:
    std::byte* Chunk(size_t number);  // mapped if need be
    void Release();

    size_t chunkBytes_;
    size_t chunksPerRegion_;
    size_t added_ = 0;     // chunks handed out
    size_t prepared_ = 0;  // chunks [0, prepared_) have been touched
    std::vector<std::byte*> regions_;
};

}  // namespace dh
