#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerRecord.h"

namespace dh {

// The in-memory ranking of the embedded store: every record in a treap ordered by score
// (highest first) and then by the sequence number of the upload that set the score (earlier
// first), with subtree sizes so that a position and the top list cost O(log n). Nodes live in
// fixed chunks that never move and are addressed by 32-bit indices, and ids are found through an
// open-addressing table of those indices: at a million players about 100 MiB in all.
// Not thread-safe; the store guards it.
class RankIndex {
public:
    struct Stored {
        int32_t score = 0;
        uint64_t sequence = 0;
    };

    RankIndex();

    // Inserts or replaces the record of record.id, ranked with the given sequence number.
    void Upsert(const PlayerRecord& record, uint64_t sequence);

    // Start-up loading in O(n): records handed over already in board order (score descending,
    // then sequence ascending) are linked straight into place. Answers are valid only after
    // FinishLoad(). A record out of order or already present falls back to Upsert().
    void AppendInOrder(const PlayerRecord& record, uint64_t sequence);
    void FinishLoad();

    std::optional<Stored> Find(std::string_view id) const;
    std::optional<PlayerRecord> Record(std::string_view id) const;

    // 1 + the number of players with a strictly higher score; nullopt for an unknown id.
    std::optional<uint64_t> Position(std::string_view id) const;

    // The best `count` records in board order with their shared positions.
    std::vector<TopEntry> Top(size_t count) const;

    size_t Count() const { return count_; }

    // The id table doubles when it is half full, and rehashing a million ids at once would hold
    // the index for a long pause. An owner that shares the index between threads can instead
    // grow it step by step: from 3/8 full on, each GrowTableStep() copies a share of the ids
    // into the bigger table, sized so that it is done well before the old one fills up. A step
    // only reads what readers read, so readers may use the index meanwhile (but no other
    // change may run). True once the bigger table holds every id; InstallGrownTable() then
    // swaps it in, with no reader, and hands back the old table to be freed after unlocking.
    // `added` is how many ids the last change could have added (the pace of growth).
    bool GrowTableStep(size_t added);
    std::vector<uint32_t> InstallGrownTable();

    // Checks the treap's order, heap and size invariants; for tests.
    bool Valid() const;

private:
    static constexpr uint32_t Nil = 0xffffffffu;

    // A record is kept in two parts with the same index: what a walk down the treap reads
    // (32 bytes, two to a cache line) and the rest, so that walks touch as little memory as they can.
    struct Node {
        uint64_t sequence = 0;
        int32_t score = 0;
        uint32_t left = Nil;
        uint32_t right = Nil;
        uint32_t size = 1;
        uint32_t priority = 0;
    };
    struct Entry {
        std::string username;
        uint8_t profileImageNumber = 0;
        uint8_t idLength = 0;
        std::array<char, 20> id{};

        std::string_view Id() const { return {id.data(), idLength}; }
    };

    bool Before(uint32_t a, uint32_t b) const;
    static constexpr uint32_t ChunkBits = 12;
    static constexpr uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr size_t MinGrowStep = 4096;

    Node& At(uint32_t node) { return chunks_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    const Node& At(uint32_t node) const { return chunks_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    Entry& Info(uint32_t node) { return entries_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    const Entry& Info(uint32_t node) const { return entries_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    uint32_t SizeOf(uint32_t node) const { return node == Nil ? 0 : At(node).size; }
    void Resize(uint32_t node);
    void Split(uint32_t tree, uint32_t key, uint32_t& less, uint32_t& rest);
    uint32_t Merge(uint32_t a, uint32_t b);
    uint64_t CountHigher(int32_t score) const;
    bool ValidSubtree(uint32_t node, uint32_t& size) const;

    uint32_t NewNode(const PlayerRecord& record, uint64_t sequence);
    uint32_t FixSizes(uint32_t node);
    uint32_t Lookup(std::string_view id) const;
    void AddToTable(uint32_t node);
    void GrowTable(uint32_t filledUpTo);
    void FillNextTable(uint32_t end);
    void Unlink(uint32_t node);
    void Link(uint32_t node);
    uint64_t Hash(std::string_view id) const;
    uint32_t NextPriority();

    std::vector<std::unique_ptr<Node[]>> chunks_;
    std::vector<std::unique_ptr<Entry[]>> entries_;
    uint32_t count_ = 0;
    std::vector<uint32_t> table_;
    std::vector<uint32_t> nextTable_;  // the bigger table while it is being filled
    uint32_t nextFilled_ = 0;          // nodes [0, nextFilled_) are in nextTable_
    uint32_t root_ = Nil;
    std::vector<uint32_t> rightSpine_;  // while loading in order
    uint64_t randomState_ = 0x9e3779b97f4a7c15ull;
    uint64_t hashSeed_ = 0xcbf29ce484222325ull;
};

}  // namespace dh
