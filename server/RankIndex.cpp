#include "RankIndex.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

namespace dh {

RankIndex::RankIndex() : table_(1024, Nil) {
    // A seed per process keeps crafted ids from piling up in one probe chain.
    std::random_device device;
    hashSeed_ ^= (static_cast<uint64_t>(device()) << 32) | device();
    randomState_ ^= (static_cast<uint64_t>(device()) << 32) | device();
    if (randomState_ == 0) {
        randomState_ = 1;
    }
}

void RankIndex::Upsert(const PlayerRecord& record, uint64_t sequence) {
    uint32_t node = Lookup(record.id);
    if (node == Nil) {
        node = NewNode(record, sequence);
    } else {
        Unlink(node);
        Entry& info = Info(node);
        info.username = record.username;
        info.profileImageNumber = static_cast<uint8_t>(record.profileImageNumber);
        Node& target = At(node);
        target.score = record.score;
        target.sequence = sequence;
        target.left = Nil;
        target.right = Nil;
        target.size = 1;
    }
    Link(node);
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
    Node& fresh = At(node);
    uint32_t* link = &root_;
    while (*link != Nil && At(*link).priority > fresh.priority) {
        Node& above = At(*link);
        ++above.size;
        link = Before(node, *link) ? &above.left : &above.right;
    }
    uint32_t less = Nil;
    uint32_t rest = Nil;
    Split(*link, node, less, rest);
    fresh.left = less;
    fresh.right = rest;
    Resize(node);
    *link = node;
}

void RankIndex::AppendInOrder(const PlayerRecord& record, uint64_t sequence) {
    bool loading = !rightSpine_.empty() || count_ == 0;
    bool inOrder = loading;
    if (inOrder && !rightSpine_.empty()) {
        const Node& last = At(rightSpine_.back());
        inOrder = last.score > record.score || (last.score == record.score && last.sequence < sequence);
    }
    if (!inOrder || Lookup(record.id) != Nil) {
        FinishLoad();
        Upsert(record, sequence);
        return;
    }
    uint32_t node = NewNode(record, sequence);
    // The right spine of the tree built so far, highest priority at the bottom: the new node,
    // the greatest key yet, goes below the last spine node that outranks it.
    uint32_t below = Nil;
    while (!rightSpine_.empty() && At(rightSpine_.back()).priority < At(node).priority) {
        below = rightSpine_.back();
        rightSpine_.pop_back();
    }
    At(node).left = below;
    if (!rightSpine_.empty()) {
        At(rightSpine_.back()).right = node;
    }
    rightSpine_.push_back(node);
}

void RankIndex::FinishLoad() {
    if (rightSpine_.empty()) {
        return;
    }
    root_ = rightSpine_.front();
    rightSpine_.clear();
    rightSpine_.shrink_to_fit();
    FixSizes(root_);
}

uint32_t RankIndex::FixSizes(uint32_t node) {
    if (node == Nil) {
        return 0;
    }
    Node& n = At(node);
    n.size = FixSizes(n.left) + FixSizes(n.right) + 1;
    return n.size;
}

uint32_t RankIndex::NewNode(const PlayerRecord& record, uint64_t sequence) {
    if (record.id.empty() || record.id.size() > 20) {
        throw std::invalid_argument("RankIndex: id must hold 1 to 20 characters");
    }
    if (count_ >= Nil - ChunkSize) {
        throw std::length_error("RankIndex: full");
    }
    uint32_t node = count_;
    if ((node & (ChunkSize - 1)) == 0) {
        chunks_.push_back(std::make_unique<Node[]>(ChunkSize));
        entries_.push_back(std::make_unique<Entry[]>(ChunkSize));
    }
    ++count_;
    Entry& info = Info(node);
    info.idLength = static_cast<uint8_t>(record.id.size());
    std::memcpy(info.id.data(), record.id.data(), record.id.size());
    info.username = record.username;
    info.profileImageNumber = static_cast<uint8_t>(record.profileImageNumber);
    Node& fresh = At(node);
    fresh.priority = NextPriority();
    fresh.score = record.score;
    fresh.sequence = sequence;
    AddToTable(node);
    return node;
}

std::optional<RankIndex::Stored> RankIndex::Find(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return Stored{At(node).score, At(node).sequence};
}

std::optional<PlayerRecord> RankIndex::Record(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    const Entry& found = Info(node);
    return PlayerRecord{std::string(found.Id()), found.username, At(node).score, found.profileImageNumber};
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
        const Entry& info = Info(current);
        entry.record =
            PlayerRecord{std::string(info.Id()), info.username, node.score, info.profileImageNumber};
        out.push_back(std::move(entry));
        current = node.right;
    }
    return out;
}

bool RankIndex::Valid() const {
    uint32_t size = 0;
    if (!ValidSubtree(root_, size) || size != count_) {
        return false;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        if (Lookup(Info(i).Id()) != i) {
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
    if (n.left != Nil && (!Before(n.left, node) || At(n.left).priority > n.priority)) {
        return false;
    }
    if (n.right != Nil && (!Before(node, n.right) || At(n.right).priority > n.priority)) {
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
    return x.sequence < y.sequence;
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
    if (At(a).priority > At(b).priority) {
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

uint32_t RankIndex::Lookup(std::string_view id) const {
    size_t mask = table_.size() - 1;
    for (size_t slot = Hash(id) & mask;; slot = (slot + 1) & mask) {
        uint32_t node = table_[slot];
        if (node == Nil) {
            return Nil;
        }
        if (Info(node).Id() == id) {
            return node;
        }
    }
}

void RankIndex::AddToTable(uint32_t node) {
    if (static_cast<size_t>(count_) * 2 > table_.size()) {
        GrowTable(node);  // every node before this one is in the table
    }
    size_t mask = table_.size() - 1;
    size_t slot = Hash(Info(node).Id()) & mask;
    while (table_[slot] != Nil) {
        slot = (slot + 1) & mask;
    }
    table_[slot] = node;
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
        size_t slot = Hash(Info(node).Id()) & mask;
        while (nextTable_[slot] != Nil) {
            slot = (slot + 1) & mask;
        }
        nextTable_[slot] = node;
    }
    nextFilled_ = std::max(nextFilled_, end);
}

bool RankIndex::GrowTableStep(size_t added) {
    if (nextTable_.empty()) {
        if (static_cast<size_t>(count_) * 8 <= table_.size() * 3) {
            return false;
        }
        nextTable_.assign(table_.size() * 2, Nil);
        nextFilled_ = 0;
    }
    // Copy at a pace that finishes with at least half of the room left, if later changes add
    // no more ids than this one did.
    size_t room = table_.size() / 2 > count_ ? table_.size() / 2 - count_ : 1;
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

uint32_t RankIndex::NextPriority() {
    // xorshift64*: the treap needs only well spread priorities, not secure ones.
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    return static_cast<uint32_t>((randomState_ * 0x2545f4914f6cdd1dull) >> 32);
}

}  // namespace dh
