#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HugePages.h"
#include "PlayerRecord.h"

namespace dh {

// The in-memory ranking of the embedded store: every record in a treap ordered by score
// (highest first) and then by the sequence number of the upload that set the score (earlier
// first), with subtree sizes so that a position and the top list cost O(log n). Nodes live in
// fixed chunks that never move and are addressed by 32-bit indices; a node's treap priority is a
// hash of its index, so it is not stored. Ids and names sit in a byte arena (digit ids two to a
// byte), found through an open-addressing table of node indices that also carries a few hash
// bits, so that most probes never touch the arena: at ten million players under 60 bytes each.
// Not thread-safe; the store guards it.
class RankIndex {
public:
    struct Stored {
        int32_t score = 0;
        uint64_t sequence = 0;
    };

    RankIndex();

    // Inserts or replaces the record of record.id, ranked with the given sequence number; the
    // number of the id's node (see RecordAt()).
    uint32_t Upsert(const PlayerRecord& record, uint64_t sequence);

    // Start-up loading into an empty index: records in any order are only stored, and
    // FinishLoad() sorts them once (on several threads for a big board), builds the treap from
    // the sorted run in O(n) and fills the id table. Answers are valid only after FinishLoad().
    // An id loaded twice keeps its last record; once the index holds records, Load() is Upsert().
    void Load(const PlayerRecord& record, uint64_t sequence);
    void FinishLoad();

    // Records packed for loading by threads of the caller's (LoadBlock, below).
    class LoadBlock;
    // Only into an index that holds nothing yet or is being loaded.
    void Load(const LoadBlock& block);

    // Walks what an Upsert() of this id to this score and sequence would walk, changing nothing,
    // so that the Upsert() finds it in the cache. The one thread that changes the index may call
    // it without holding off readers, and then change the index in a shorter hold.
    void Warm(std::string_view id, int32_t score, uint64_t sequence) const;

    // Makes room for `records` more new records now, so that adding them faults in no huge page.
    // The one thread that changes the index calls it before it holds off readers (as Warm()).
    void MakeRoom(size_t records);

    std::optional<Stored> Find(std::string_view id) const;
    std::optional<PlayerRecord> Record(std::string_view id) const;

    // 1 + the number of players with a strictly higher score; nullopt for an unknown id.
    std::optional<uint64_t> Position(std::string_view id) const;

    // The best `count` records in board order with their shared positions.
    std::vector<TopEntry> Top(size_t count) const;

    size_t Count() const { return count_; }

    // Every id has a node numbered from 0 to Count() - 1 for good; the record a node holds now.
    PlayerRecord RecordAt(uint32_t node, uint64_t& sequence) const;
    // The id a node holds, into `out` (room for 31 characters); its length.
    size_t IdAt(uint32_t node, char* out) const { return UnpackIdInto(Text(TextOf(node)), out); }

    // The id table doubles when it is three quarters full, and rehashing millions of ids at once
    // would hold the index for a long pause. An owner that shares the index between threads can
    // instead grow it step by step: from 5/8 full on, each GrowTableStep() copies a share of the ids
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
    // A table slot holds a node index in its low bits and hash bits above them.
    static constexpr uint32_t NodeBits = 27;
    static constexpr uint32_t NodeMask = (1u << NodeBits) - 1;
    static constexpr uint64_t MaxSequence = (1ull << 48) - 1;

    // What a walk down the treap reads, 24 bytes; the avatar rides in the padding.
    struct Node {
        uint32_t left = Nil;
        uint32_t right = Nil;
        uint32_t size = 1;
        int32_t score = 0;
        uint32_t sequenceLow = 0;
        uint16_t sequenceHigh = 0;
        uint8_t profileImageNumber = 0;
        uint8_t spare = 0;

        uint64_t Sequence() const { return (static_cast<uint64_t>(sequenceHigh) << 32) | sequenceLow; }
        void SetSequence(uint64_t sequence) {
            sequenceLow = static_cast<uint32_t>(sequence);
            sequenceHigh = static_cast<uint16_t>(sequence >> 32);
        }
    };
    static_assert(sizeof(Node) == 24);

    // A packed id: one header byte (length, and whether it is digits two to a byte) and the bytes.
    struct PackedId {
        std::array<uint8_t, 21> bytes{};
        uint8_t size = 0;
    };
    static PackedId Pack(std::string_view id);
    // The arena entry of a node: packed id, then the name's room, its length and the name.
    static size_t IdBytes(const uint8_t* entry);
    static std::string UnpackId(const uint8_t* entry);
    // Lays out a new arena entry for `name` (at most 255 bytes) at `entry`.
    static void WriteEntry(uint8_t* entry, const PackedId& packed, std::string_view name);
    // The same into `out` (room for 31 characters); its length.
    static size_t UnpackIdInto(const uint8_t* entry, char* out);

    bool Before(uint32_t a, uint32_t b) const;
    static constexpr uint32_t ChunkBits = 12;
    static constexpr uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr uint32_t ArenaChunkBits = 20;
    static constexpr size_t MinGrowStep = 4096;

    Node& At(uint32_t node) { return chunks_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    const Node& At(uint32_t node) const { return chunks_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    uint32_t& TextOf(uint32_t node) { return texts_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    uint32_t TextOf(uint32_t node) const { return texts_[node >> ChunkBits][node & (ChunkSize - 1)]; }
    uint8_t* Text(uint32_t offset) {
        return arena_[offset >> ArenaChunkBits].get() + (offset & ((1u << ArenaChunkBits) - 1));
    }
    const uint8_t* Text(uint32_t offset) const {
        return arena_[offset >> ArenaChunkBits].get() + (offset & ((1u << ArenaChunkBits) - 1));
    }
    uint32_t Priority(uint32_t node) const;
    uint32_t SizeOf(uint32_t node) const { return node == Nil ? 0 : At(node).size; }
    void Resize(uint32_t node);
    void Split(uint32_t tree, uint32_t key, uint32_t& less, uint32_t& rest);
    uint32_t Merge(uint32_t a, uint32_t b);
    uint64_t CountHigher(int32_t score) const;
    bool ValidSubtree(uint32_t node, uint32_t& size) const;

    // The number the next node gets, with room made for it; the caller fills it in and counts it.
    uint32_t AppendNode();
    uint32_t NewNode(const PlayerRecord& record, uint64_t sequence, bool addToTable);
    void SetFields(uint32_t node, const PlayerRecord& record, uint64_t sequence);
    void SetName(uint32_t node, std::string_view name);
    uint32_t AllocateText(size_t bytes);
    std::string_view Name(uint32_t node) const;
    PlayerRecord RecordOf(uint32_t node) const;
    uint32_t Lookup(std::string_view id) const;
    uint32_t SlotValue(uint32_t node, uint64_t hash) const;
    void AddToTable(uint32_t node, uint64_t hash);
    void GrowTable(uint32_t filledUpTo);
    void FillNextTable(uint32_t end);
    void Unlink(uint32_t node);
    void Link(uint32_t node);
    uint64_t Hash(std::string_view id) const;
    uint64_t HashOf(uint32_t node) const;

    // Nodes and their arena offsets, in chunks of ChunkSize that never move.
    HugeChunks nodeMemory_{sizeof(Node) * ChunkSize};
    HugeChunks textMemory_{sizeof(uint32_t) * ChunkSize};
    std::vector<Node*> chunks_;
    std::vector<uint32_t*> texts_;  // arena offset of each node's id and name
    // Names are read only at the end of a lookup or for a top list: ordinary pages do.
    std::vector<std::unique_ptr<uint8_t[]>> arena_;
    uint64_t arenaUsed_ = 0;  // offset of the next free arena byte
    uint32_t count_ = 0;
    std::vector<uint32_t> table_;
    std::vector<uint32_t> nextTable_;  // the bigger table while it is being filled
    uint32_t nextFilled_ = 0;          // nodes [0, nextFilled_) are in nextTable_
    uint32_t root_ = Nil;
    bool loading_ = false;  // nodes stored by Load() wait for FinishLoad()
    uint32_t linked_ = 0;   // nodes [0, linked_) are in the treap
    uint64_t prioritySeed_ = 0x9e3779b97f4a7c15ull;
    uint64_t hashSeed_ = 0xcbf29ce484222325ull;

public:
    // Records packed for loading by a thread of the caller's, so that packing ids and names is
    // spread over the threads that read the rows; Load(block) then only copies them in. A block
    // never allocates once made: it reports itself full before a record could outgrow it.
    class LoadBlock {
    public:
        explicit LoadBlock(size_t records);
        // False for a record the index cannot hold (an id of no or more than 20 characters, a
        // sequence number past its range): the caller leaves it out.
        bool Add(std::string_view id, std::string_view name, int32_t score, uint8_t profileImageNumber,
                 uint64_t sequence);
        bool Full() const;
        size_t Count() const { return nodes_.size(); }
        void Clear();

    private:
        friend class RankIndex;
        size_t capacity_;
        std::vector<Node> nodes_;
        std::vector<uint16_t> entryBytes_;  // the length of each record's entry in text_
        std::vector<uint8_t> text_;         // arena entries, one after another
    };
};

}  // namespace dh
