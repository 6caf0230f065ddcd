#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dh {

// Fixed-size chunks of one kind for the big arrays the rank index walks at random (its nodes and
// their arena offsets). They are cut from anonymous mappings aligned to 2 MiB that the
// kernel is asked to back with huge pages: a walk through hundreds of megabytes of 4 KiB pages
// misses the TLB at nearly every step, and in a virtual machine each miss walks two page tables.
// Where huge pages are off, or none is free, the memory works the same, only slower. Memory is
// counted as it is touched, a huge page at a time. Chunks never move and are handed back only
// all together.
class HugeChunks {
public:
    // `hugePages` false: the same on ordinary pages, for memory that is soon handed back.
    explicit HugeChunks(size_t chunkBytes, bool hugePages = true);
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
    bool hugePages_;
    size_t added_ = 0;     // chunks handed out
    size_t prepared_ = 0;  // chunks [0, prepared_) have been touched
    std::vector<std::byte*> regions_;
};

}  // namespace dh
