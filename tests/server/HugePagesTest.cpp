// The huge-page memory under the rank index: chunks that cross region boundaries and chunks
// touched ahead of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "HugePages.h"

namespace dh {
namespace {

// 768 KiB chunks: eight to a region of three huge pages, so twenty chunks span three regions.
constexpr size_t ChunkBytes = 768 * 1024;

void Fill(void* chunk, unsigned char value) {
    std::memset(chunk, value, ChunkBytes);
}

bool Holds(const void* chunk, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(chunk);
    return std::all_of(bytes, bytes + ChunkBytes, [&](unsigned char b) { return b == value; });
}

TEST(HugePagesTest, ChunksAreZeroDistinctAndKeepTheirBytesAcrossRegions) {
    HugeChunks chunks(ChunkBytes);
    std::vector<void*> taken;
    for (int i = 0; i < 20; ++i) {
        if (i == 5) {
            // Touching ahead, into the next region, must leave handed-out chunks alone.
            chunks.Prepare(6);
        }
        void* chunk = chunks.Add();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(chunk) % 64, 0u);
        EXPECT_TRUE(Holds(chunk, 0)) << "chunk " << i << " is not zero";
        Fill(chunk, static_cast<unsigned char>(i + 1));
        taken.push_back(chunk);
    }
    chunks.Prepare(3);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_TRUE(Holds(taken[i], static_cast<unsigned char>(i + 1)))
            << "chunk " << i << " was overwritten";
    }

    HugeChunks moved = std::move(chunks);
    EXPECT_TRUE(Holds(taken[19], 20)) << "moving the owner keeps its memory";
    void* next = moved.Add();
    EXPECT_TRUE(Holds(next, 0));
    for (void* chunk : taken) {
        EXPECT_NE(chunk, next);
    }
}

}  // namespace
}  // namespace dh
