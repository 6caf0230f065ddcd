#include "RankIndex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

namespace dh {

namespace {

constexpr uint8_t DigitsFlag = 0x80;

// Sorts `items` with `before`, on several threads when there are many: each sorts a share, then
// the sorted shares are merged pairwise (also in parallel).
template <typename T, typename Before>
void ParallelSort(std::vector<T>& items, Before before) {
    constexpr size_t MinShare = 1 << 18;
    size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 16);
    size_t parts = 1;
    while (parts * 2 <= threads && items.size() / (parts * 2) >= MinShare) {
        parts *= 2;
    }
    if (parts == 1) {
        std::sort(items.begin(), items.end(), before);
        return;
    }
    std::vector<size_t> bounds(parts + 1);
    for (size_t i = 0; i <= parts; ++i) {
        bounds[i] = items.size() * i / parts;
    }
    auto run = [&](size_t width, auto job) {
        std::vector<std::thread> workers;
        for (size_t i = 0; i + width <= parts; i += width) {
            workers.emplace_back([&, i] { job(i); });
        }
        for (auto& worker : workers) {
            worker.join();
        }
    };
    run(1, [&](size_t i) { std::sort(items.begin() + bounds[i], items.begin() + bounds[i + 1], before); });
    // Merges go back and forth between the items and one buffer made here: scratch that worker
    // threads allocated would stay with their allocator arenas after they end.
    std::vector<T> buffer(items.size());
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 2; width <= parts; width *= 2) {
        run(width, [&](size_t i) {
            std::merge(from->begin() + bounds[i], from->begin() + bounds[i + width / 2],
                       from->begin() + bounds[i + width / 2], from->begin() + bounds[i + width],
                       to->begin() + bounds[i], before);
        });
        std::swap(from, to);
    }
    if (from != &items) {
        items.swap(buffer);
    }
}

// Runs job(begin, end) over [0, count) in shares on several threads.
template <typename Job>
void ParallelFor(size_t count, Job job) {
    constexpr size_t MinShare = 1 << 16;
    size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 16);
    threads = std::max<size_t>(1, std::min(threads, count / MinShare));
    if (threads == 1) {
        job(size_t{0}, count);
        return;
    }
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] { job(count * t / threads, count * (t + 1) / threads); });
    }
    for (auto& worker : workers) {
        worker.join();
    }
}

}  // namespace

RankIndex::RankIndex() : table_(1024, Nil) {
    // A seed per process keeps crafted ids from piling up in one probe chain.
    std::random_device device;
    hashSeed_ ^= (static_cast<uint64_t>(device()) << 32) | device();
    prioritySeed_ ^= (static_cast<uint64_t>(device()) << 32) | device();
}

RankIndex::PackedId RankIndex::Pack(std::string_view id) {
    PackedId packed;
    bool digits = !id.empty() && id.size() <= 20 &&
                  std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    size_t length = std::min<size_t>(id.size(), 20);
    packed.bytes[0] = static_cast<uint8_t>(length | (digits ? DigitsFlag : 0));
    if (digits) {
        // Nibbles of digit + 1, so that a zero nibble never stands for a digit.
        for (size_t i = 0; i < length; ++i) {
            uint8_t nibble = static_cast<uint8_t>(id[i] - '0' + 1);
            packed.bytes[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
        }
        packed.size = static_cast<uint8_t>(1 + (length + 1) / 2);
    } else {
        std::memcpy(packed.bytes.data() + 1, id.data(), length);
        packed.size = static_cast<uint8_t>(1 + length);
    }
    return packed;
}

size_t RankIndex::IdBytes(const uint8_t* entry) {
    size_t length = entry[0] & 0x1f;
    return 1 + ((entry[0] & DigitsFlag) ? (length + 1) / 2 : length);
}

size_t RankIndex::UnpackIdInto(const uint8_t* entry, char* out) {
    size_t length = entry[0] & 0x1f;
    if (entry[0] & DigitsFlag) {
        for (size_t i = 0; i < length; ++i) {
            uint8_t byte = entry[1 + i / 2];
            out[i] = static_cast<char>('0' + (i % 2 == 0 ? byte >> 4 : byte & 0x0f) - 1);
        }
    } else {
        std::memcpy(out, entry + 1, length);
    }
    return length;
}

std::string RankIndex::UnpackId(const uint8_t* entry) {
    std::string id(entry[0] & 0x1f, '0');
    UnpackIdInto(entry, id.data());
    return id;
}

uint32_t RankIndex::Priority(uint32_t node) const {
    // A hash of the index: as good as a random priority for the treap's balance, and stored nowhere.
    uint64_t x = (node ^ prioritySeed_) * 0x9e3779b97f4a7c15ull;
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ull;
    return static_cast<uint32_t>(x >> 32);
}

uint32_t RankIndex::Upsert(const PlayerRecord& record, uint64_t sequence) {
    FinishLoad();
    uint32_t node = Lookup(record.id);
    if (node == Nil) {
        node = NewNode(record, sequence, true);
        linked_ = count_;
    } else if (At(node).score == record.score && At(node).Sequence() == sequence) {
        // The same place in the board, as when the game sends its record again: only the name and
        // the avatar may change, and the ranking is left as it is.
        SetFields(node, record, sequence);
        return node;
    } else {
        Unlink(node);
        SetFields(node, record, sequence);
        Node& target = At(node);
        target.left = Nil;
        target.right = Nil;
        target.size = 1;
    }
    Link(node);
    return node;
}

void RankIndex::Unlink(uint32_t node) {
    // One walk down to the node, one smaller on the way, then its two subtrees take its place.
    uint32_t* link = &root_;
    while (*link != node) {
        if (*link == Nil) {
            throw std::logic_error("RankIndex: a stored id is missing from the ranking");
        }
        Node& above = At(*link);
        --above.size;
        link = Before(node, *link) ? &above.left : &above.right;
    }
    *link = Merge(At(node).left, At(node).right);
}

void RankIndex::Link(uint32_t node) {
    // One walk down to where the node's priority belongs, one larger on the way; the subtree
    // found there is split around the node and hung below it.
    uint32_t priority = Priority(node);
    uint32_t* link = &root_;
    while (*link != Nil && Priority(*link) > priority) {
        Node& above = At(*link);
        ++above.size;
        link = Before(node, *link) ? &above.left : &above.right;
    }
    uint32_t less = Nil;
    uint32_t rest = Nil;
    Split(*link, node, less, rest);
    Node& fresh = At(node);
    fresh.left = less;
    fresh.right = rest;
    Resize(node);
    *link = node;
}

void RankIndex::Load(const PlayerRecord& record, uint64_t sequence) {
    if (!loading_ && count_ != 0) {
        Upsert(record, sequence);
        return;
    }
    // Stored only: FinishLoad() finds repeated ids, ranks and hashes everything in bulk.
    loading_ = true;
    NewNode(record, sequence, false);
}

namespace {
// The largest arena entry: a 20-character id that is not all digits, the name's room and length,
// and a name of 255 bytes.
constexpr size_t MaxEntryBytes = 21 + 2 + 255;
}  // namespace

RankIndex::LoadBlock::LoadBlock(size_t records) : capacity_(std::max<size_t>(records, 1)) {
    nodes_.reserve(capacity_);
    entryBytes_.reserve(capacity_);
    // Room for the usual short names; a block of long ones fills up sooner.
    text_.reserve(capacity_ * 48 + MaxEntryBytes);
}

bool RankIndex::LoadBlock::Add(std::string_view id, std::string_view name, int32_t score,
                               uint8_t profileImageNumber, uint64_t sequence) {
    if (id.empty() || id.size() > 20 || sequence > MaxSequence || Full()) {
        return false;
    }
    PackedId packed = Pack(id);
    name = name.substr(0, 255);
    size_t at = text_.size();
    size_t bytes = packed.size + 2 + name.size();
    text_.resize(at + bytes);
    WriteEntry(text_.data() + at, packed, name);
    entryBytes_.push_back(static_cast<uint16_t>(bytes));
    Node& node = nodes_.emplace_back();
    node.score = score;
    node.SetSequence(sequence);
    node.profileImageNumber = profileImageNumber;
    return true;
}

bool RankIndex::LoadBlock::Full() const {
    return nodes_.size() >= capacity_ || text_.size() + MaxEntryBytes > text_.capacity();
}

void RankIndex::LoadBlock::Clear() {
    nodes_.clear();
    entryBytes_.clear();
    text_.clear();
}

void RankIndex::Load(const LoadBlock& block) {
    if (!loading_ && count_ != 0) {
        throw std::logic_error("RankIndex: a block loads only into an index being loaded");
    }
    if (!loading_) {
        // Loaded nodes live only until FinishLoad() copies them in board order onto huge pages.
        nodeMemory_ = HugeChunks(nodeMemory_.ChunkBytes(), false);
        textMemory_ = HugeChunks(textMemory_.ChunkBytes(), false);
    }
    loading_ = true;
    const uint8_t* entry = block.text_.data();
    for (size_t i = 0; i < block.nodes_.size(); ++i) {
        uint32_t node = AppendNode();
        size_t bytes = block.entryBytes_[i];
        uint32_t offset = AllocateText(bytes);
        std::memcpy(Text(offset), entry, bytes);
        entry += bytes;
        TextOf(node) = offset;
        At(node) = block.nodes_[i];
        ++count_;
    }
}

void RankIndex::FinishLoad() {
    if (!loading_) {
        return;
    }
    loading_ = false;
    const uint32_t loaded = count_;

    // Every id's hash, sorted by the slot it starts from in the new table (and then by the whole
    // hash, so that a repeated id sits next to its twin).
    size_t tableSize = 1024;
    while (static_cast<size_t>(loaded) * 4 > tableSize * 3) {
        tableSize *= 2;
    }
    const uint64_t mask = tableSize - 1;
    struct Hashed {
        uint64_t hash;
        uint32_t node;
    };
    std::vector<Hashed> hashed(loaded);
    ParallelFor(loaded, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            hashed[i] = Hashed{HashOf(static_cast<uint32_t>(i)), static_cast<uint32_t>(i)};
        }
    });
    ParallelSort(hashed, [mask](const Hashed& a, const Hashed& b) {
        if ((a.hash & mask) != (b.hash & mask)) {
            return (a.hash & mask) < (b.hash & mask);
        }
        return a.hash != b.hash ? a.hash < b.hash : a.node < b.node;
    });
    // An id loaded twice keeps its last row.
    std::vector<bool> dropped(loaded, false);
    for (size_t i = 0; i + 1 < hashed.size(); ++i) {
        for (size_t j = i + 1; j < hashed.size() && hashed[j].hash == hashed[i].hash; ++j) {
            if (UnpackId(Text(TextOf(hashed[i].node))) == UnpackId(Text(TextOf(hashed[j].node)))) {
                dropped[hashed[i].node] = true;
                break;
            }
        }
    }

    // The kept nodes in board order.
    struct Key {
        int32_t score;
        uint32_t node;
        uint64_t sequence;
    };
    std::vector<Key> keys;
    keys.reserve(loaded);
    for (uint32_t i = 0; i < loaded; ++i) {
        if (!dropped[i]) {
            keys.push_back(Key{At(i).score, i, At(i).Sequence()});
        }
    }
    dropped = {};
    ParallelSort(keys, [](const Key& a, const Key& b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.node < b.node;
    });

    // Nodes are numbered anew in board order, so that building the treap and the top list walk
    // memory in sequence.
    const auto kept = static_cast<uint32_t>(keys.size());
    std::vector<uint32_t> renumbered(loaded, Nil);
    HugeChunks nodeMemory(nodeMemory_.ChunkBytes());
    HugeChunks textMemory(textMemory_.ChunkBytes());
    std::vector<Node*> chunks((kept + ChunkSize - 1) / ChunkSize);
    std::vector<uint32_t*> texts(chunks.size());
    for (size_t c = 0; c < chunks.size(); ++c) {
        chunks[c] = static_cast<Node*>(nodeMemory.Add());
        texts[c] = static_cast<uint32_t*>(textMemory.Add());
    }
    ParallelFor(kept, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            uint32_t old = keys[i].node;
            new (&chunks[i >> ChunkBits][i & (ChunkSize - 1)]) Node(At(old));
            texts[i >> ChunkBits][i & (ChunkSize - 1)] = TextOf(old);
            renumbered[old] = static_cast<uint32_t>(i);
        }
    });
    keys = {};
    chunks_.swap(chunks);
    texts_.swap(texts);
    nodeMemory_ = std::move(nodeMemory);
    textMemory_ = std::move(textMemory);
    chunks.clear();
    texts.clear();
    count_ = kept;

    // The treap over the run 0..kept-1 along its right spine (highest priority at the top): each
    // node, the greatest key yet, goes below the last spine node that outranks it. A node's
    // subtree is the stretch of the run from where it begins to where a later node takes it off
    // the spine, so its size is known then.
    struct OnSpine {
        uint32_t node;
        uint32_t first;  // where its subtree begins in the run
    };
    std::vector<OnSpine> spine;
    for (uint32_t node = 0; node < kept; ++node) {
        uint32_t priority = Priority(node);
        uint32_t below = Nil;
        uint32_t first = node;
        while (!spine.empty() && Priority(spine.back().node) < priority) {
            below = spine.back().node;
            first = spine.back().first;
            At(below).size = node - first;
            spine.pop_back();
        }
        Node& fresh = At(node);
        fresh.left = below;
        fresh.right = Nil;
        if (!spine.empty()) {
            At(spine.back().node).right = node;
        }
        spine.push_back({node, first});
    }
    for (const OnSpine& on : spine) {
        At(on.node).size = kept - on.first;
    }
    root_ = spine.empty() ? Nil : spine.front().node;
    spine = {};

    // The id table, filled in the order of the slots ids start from: each probe lands on or just
    // past the last one, in memory already at hand.
    ParallelFor(hashed.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            hashed[i].node = renumbered[hashed[i].node];
        }
    });
    renumbered = {};
    nextTable_ = {};
    nextFilled_ = 0;
    table_.assign(tableSize, Nil);
    for (const Hashed& entry : hashed) {
        if (entry.node == Nil) {
            continue;
        }
        size_t slot = entry.hash & mask;
        while (table_[slot] != Nil) {
            slot = (slot + 1) & mask;
        }
        table_[slot] = SlotValue(entry.node, entry.hash);
    }
    linked_ = count_;
}

void RankIndex::WriteEntry(uint8_t* entry, const PackedId& packed, std::string_view name) {
    // Packed id, the name's room, its length, the name; the room is the name's own length.
    std::memcpy(entry, packed.bytes.data(), packed.size);
    entry[packed.size] = static_cast<uint8_t>(name.size());
    entry[packed.size + 1] = static_cast<uint8_t>(name.size());
    std::memcpy(entry + packed.size + 2, name.data(), name.size());
}

uint32_t RankIndex::AppendNode() {
    if (count_ >= NodeMask - ChunkSize) {
        throw std::length_error("RankIndex: full");
    }
    uint32_t node = count_;
    if ((node & (ChunkSize - 1)) == 0) {
        chunks_.reserve(chunks_.size() + 1);
        texts_.reserve(texts_.size() + 1);
        auto* nodes = static_cast<Node*>(nodeMemory_.Add());
        auto* texts = static_cast<uint32_t*>(textMemory_.Add());
        chunks_.push_back(nodes);
        texts_.push_back(texts);
    }
    new (&At(node)) Node();
    return node;
}

uint32_t RankIndex::NewNode(const PlayerRecord& record, uint64_t sequence, bool addToTable) {
    if (record.id.empty() || record.id.size() > 20) {
        throw std::invalid_argument("RankIndex: id must hold 1 to 20 characters");
    }
    uint32_t node = AppendNode();
    PackedId packed = Pack(record.id);
    std::string_view name = std::string_view(record.username).substr(0, 255);
    uint32_t offset = AllocateText(packed.size + 2 + name.size());
    WriteEntry(Text(offset), packed, name);
    TextOf(node) = offset;
    ++count_;
    SetFields(node, record, sequence);
    if (addToTable) {
        AddToTable(node, Hash(record.id));
    }
    return node;
}

void RankIndex::SetFields(uint32_t node, const PlayerRecord& record, uint64_t sequence) {
    if (sequence > MaxSequence) {
        throw std::length_error("RankIndex: sequence number too large");
    }
    Node& target = At(node);
    target.score = record.score;
    target.SetSequence(sequence);
    target.profileImageNumber = static_cast<uint8_t>(record.profileImageNumber);
    SetName(node, record.username);
}

void RankIndex::SetName(uint32_t node, std::string_view name) {
    name = name.substr(0, 255);
    uint8_t* entry = Text(TextOf(node));
    size_t idBytes = IdBytes(entry);
    if (name.size() > entry[idBytes]) {
        // The name outgrew its room: the entry moves to a roomier place, and the old bytes stay
        // unused. Rooms only grow, so a player can move only a few times in all.
        uint32_t offset = AllocateText(idBytes + 2 + name.size());
        uint8_t* moved = Text(offset);
        std::memcpy(moved, entry, idBytes);
        moved[idBytes] = static_cast<uint8_t>(name.size());
        TextOf(node) = offset;
        entry = moved;
    }
    entry[idBytes + 1] = static_cast<uint8_t>(name.size());
    std::memcpy(entry + idBytes + 2, name.data(), name.size());
}

uint32_t RankIndex::AllocateText(size_t bytes) {
    // An entry never straddles two chunks: one that does not fit starts the next chunk.
    uint64_t end = static_cast<uint64_t>(arena_.size()) << ArenaChunkBits;
    if (arenaUsed_ + bytes > end) {
        if (arena_.size() >= (1u << (32 - ArenaChunkBits))) {
            throw std::length_error("RankIndex: names full");
        }
        arena_.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t{1} << ArenaChunkBits));
        arenaUsed_ = static_cast<uint32_t>((arena_.size() - 1) << ArenaChunkBits);
    }
    uint32_t offset = arenaUsed_;
    arenaUsed_ += static_cast<uint32_t>(bytes);
    return offset;
}

void RankIndex::MakeRoom(size_t records) {
    size_t chunks = (static_cast<size_t>(count_) + records + ChunkSize - 1) / ChunkSize;
    if (chunks > chunks_.size()) {
        nodeMemory_.Prepare(chunks - chunks_.size());
        textMemory_.Prepare(chunks - chunks_.size());
    }
}

std::string_view RankIndex::Name(uint32_t node) const {
    const uint8_t* entry = Text(TextOf(node));
    size_t idBytes = IdBytes(entry);
    return {reinterpret_cast<const char*>(entry + idBytes + 2), entry[idBytes + 1]};
}

PlayerRecord RankIndex::RecordAt(uint32_t node, uint64_t& sequence) const {
    sequence = At(node).Sequence();
    return RecordOf(node);
}

PlayerRecord RankIndex::RecordOf(uint32_t node) const {
    const Node& n = At(node);
    return PlayerRecord{UnpackId(Text(TextOf(node))), std::string(Name(node)), n.score, n.profileImageNumber};
}

std::optional<RankIndex::Stored> RankIndex::Find(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return Stored{At(node).score, At(node).Sequence()};
}

std::optional<PlayerRecord> RankIndex::Record(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return RecordOf(node);
}

std::optional<uint64_t> RankIndex::Position(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return CountHigher(At(node).score) + 1;
}

std::vector<TopEntry> RankIndex::Top(size_t count) const {
    std::vector<TopEntry> out;
    out.reserve(std::min<size_t>(count, count_));
    std::vector<uint32_t> stack;
    uint32_t current = root_;
    while ((current != Nil || !stack.empty()) && out.size() < count) {
        while (current != Nil) {
            stack.push_back(current);
            current = At(current).left;
        }
        current = stack.back();
        stack.pop_back();
        const Node& node = At(current);
        TopEntry entry;
        bool tied = !out.empty() && out.back().record.score == node.score;
        entry.position = tied ? out.back().position : out.size() + 1;
        entry.record = RecordOf(current);
        out.push_back(std::move(entry));
        current = node.right;
    }
    return out;
}

void RankIndex::Warm(std::string_view id, int32_t score, uint64_t sequence) const {
    uint32_t touched = 0;
    uint32_t node = Lookup(id);
    if (node != Nil) {
        // Down to the node, as taking it out walks.
        for (uint32_t at = root_; at != Nil && at != node;
             at = Before(node, at) ? At(at).left : At(at).right) {
            touched += At(at).size;
        }
    }
    // Down to where the new key goes, as putting it in walks.
    for (uint32_t at = root_; at != Nil;) {
        const Node& n = At(at);
        touched += n.size;
        bool before = score != n.score ? score > n.score : sequence < n.Sequence();
        at = before ? n.left : n.right;
    }
    // Kept, so that the walks are not left out as doing nothing.
    volatile uint32_t sink = touched;
    (void)sink;
}

bool RankIndex::Valid() const {
    uint32_t size = 0;
    if (loading_ || !ValidSubtree(root_, size) || size != count_) {
        return false;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        if (Lookup(UnpackId(Text(TextOf(i)))) != i) {
            return false;
        }
    }
    return true;
}

bool RankIndex::ValidSubtree(uint32_t node, uint32_t& size) const {
    if (node == Nil) {
        size = 0;
        return true;
    }
    const Node& n = At(node);
    uint32_t leftSize = 0;
    uint32_t rightSize = 0;
    if (!ValidSubtree(n.left, leftSize) || !ValidSubtree(n.right, rightSize)) {
        return false;
    }
    if (n.left != Nil && (!Before(n.left, node) || Priority(n.left) > Priority(node))) {
        return false;
    }
    if (n.right != Nil && (!Before(node, n.right) || Priority(n.right) > Priority(node))) {
        return false;
    }
    size = leftSize + rightSize + 1;
    return n.size == size;
}

bool RankIndex::Before(uint32_t a, uint32_t b) const {
    const Node& x = At(a);
    const Node& y = At(b);
    if (x.score != y.score) {
        return x.score > y.score;
    }
    return x.Sequence() < y.Sequence();
}

void RankIndex::Resize(uint32_t node) {
    Node& n = At(node);
    n.size = SizeOf(n.left) + SizeOf(n.right) + 1;
}

void RankIndex::Split(uint32_t tree, uint32_t key, uint32_t& less, uint32_t& rest) {
    if (tree == Nil) {
        less = Nil;
        rest = Nil;
        return;
    }
    if (Before(tree, key)) {
        Split(At(tree).right, key, At(tree).right, rest);
        less = tree;
    } else {
        Split(At(tree).left, key, less, At(tree).left);
        rest = tree;
    }
    Resize(tree);
}

uint32_t RankIndex::Merge(uint32_t a, uint32_t b) {
    if (a == Nil)
        return b;
    if (b == Nil)
        return a;
    if (Priority(a) > Priority(b)) {
        At(a).right = Merge(At(a).right, b);
        Resize(a);
        return a;
    }
    At(b).left = Merge(a, At(b).left);
    Resize(b);
    return b;
}

uint64_t RankIndex::CountHigher(int32_t score) const {
    uint64_t count = 0;
    uint32_t current = root_;
    while (current != Nil) {
        const Node& node = At(current);
        if (node.score > score) {
            count += SizeOf(node.left) + 1;
            current = node.right;
        } else {
            current = node.left;
        }
    }
    return count;
}

uint64_t RankIndex::Hash(std::string_view id) const {
    uint64_t hash = hashSeed_;
    for (char c : id) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    // The murmur3 finaliser: digit strings differ in few bits, and linear probing needs all of
    // them spread into the low bits.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

uint64_t RankIndex::HashOf(uint32_t node) const {
    // Unpacked on the stack: this runs on loading threads, which should not allocate.
    std::array<char, 32> id{};  // the length field's widest
    size_t length = UnpackIdInto(Text(TextOf(node)), id.data());
    return Hash(std::string_view(id.data(), length));
}

uint32_t RankIndex::SlotValue(uint32_t node, uint64_t hash) const {
    // The top hash bits; the slot number comes from the low ones.
    return node | static_cast<uint32_t>(hash >> (64 - (32 - NodeBits))) << NodeBits;
}

uint32_t RankIndex::Lookup(std::string_view id) const {
    if (id.empty() || id.size() > 20) {
        return Nil;
    }
    uint64_t hash = Hash(id);
    uint32_t tag = SlotValue(0, hash);
    PackedId packed;
    bool packedYet = false;
    size_t mask = table_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        uint32_t value = table_[slot];
        if (value == Nil) {
            return Nil;
        }
        if ((value & ~NodeMask) != tag) {
            continue;
        }
        if (!packedYet) {
            packed = Pack(id);
            packedYet = true;
        }
        uint32_t node = value & NodeMask;
        if (std::memcmp(Text(TextOf(node)), packed.bytes.data(), packed.size) == 0) {
            return node;
        }
    }
}

void RankIndex::AddToTable(uint32_t node, uint64_t hash) {
    if (static_cast<size_t>(count_) * 4 > table_.size() * 3) {
        GrowTable(node);  // every node before this one is in the table
    }
    size_t mask = table_.size() - 1;
    size_t slot = hash & mask;
    while (table_[slot] != Nil) {
        slot = (slot + 1) & mask;
    }
    table_[slot] = SlotValue(node, hash);
}

void RankIndex::GrowTable(uint32_t filledUpTo) {
    if (nextTable_.empty()) {
        nextTable_.assign(table_.size() * 2, Nil);
        nextFilled_ = 0;
    }
    FillNextTable(filledUpTo);
    table_.swap(nextTable_);
    nextTable_ = {};
}

void RankIndex::FillNextTable(uint32_t end) {
    // Nodes are never removed and their ids never change, so the nodes up to `end` are all
    // the table needs; the ones added meanwhile come after.
    size_t mask = nextTable_.size() - 1;
    for (uint32_t node = nextFilled_; node < end; ++node) {
        uint64_t hash = HashOf(node);
        size_t slot = hash & mask;
        while (nextTable_[slot] != Nil) {
            slot = (slot + 1) & mask;
        }
        nextTable_[slot] = SlotValue(node, hash);
    }
    nextFilled_ = std::max(nextFilled_, end);
}

bool RankIndex::GrowTableStep(size_t added) {
    if (nextTable_.empty()) {
        if (static_cast<size_t>(count_) * 8 <= table_.size() * 5) {
            return false;
        }
        nextTable_.assign(table_.size() * 2, Nil);
        nextFilled_ = 0;
    }
    // Copy at a pace that finishes with at least half of the room left, if later changes add
    // no more ids than this one did.
    size_t limit = table_.size() * 3 / 4;
    size_t room = limit > count_ ? limit - count_ : 1;
    size_t left = count_ - nextFilled_;
    size_t steps = std::max<size_t>(1, room / std::max<size_t>(1, added) / 2);
    size_t share = std::max<size_t>(MinGrowStep, left / steps + 1);
    FillNextTable(static_cast<uint32_t>(std::min<size_t>(count_, nextFilled_ + share)));
    return nextFilled_ == count_;
}

std::vector<uint32_t> RankIndex::InstallGrownTable() {
    if (nextTable_.empty() || nextFilled_ != count_) {
        return {};
    }
    table_.swap(nextTable_);
    return std::exchange(nextTable_, {});
}

}  // namespace dh
