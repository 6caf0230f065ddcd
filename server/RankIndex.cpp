#include "RankIndex.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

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
    if (record.id.empty() || record.id.size() > 20) {
        throw std::invalid_argument("RankIndex: id must hold 1 to 20 characters");
    }
    uint32_t node = Lookup(record.id);
    if (node == Nil) {
        if (nodes_.size() >= Nil - 1) {
            throw std::length_error("RankIndex: full");
        }
        node = static_cast<uint32_t>(nodes_.size());
        Node& fresh = nodes_.emplace_back();
        fresh.idLength = static_cast<uint8_t>(record.id.size());
        std::memcpy(fresh.id.data(), record.id.data(), record.id.size());
        fresh.priority = NextPriority();
        AddToTable(node);
    } else {
        root_ = Erase(root_, node);
    }
    Node& target = nodes_[node];
    target.username = record.username;
    target.score = record.score;
    target.sequence = sequence;
    target.profileImageNumber = static_cast<uint8_t>(record.profileImageNumber);
    target.left = Nil;
    target.right = Nil;
    target.size = 1;
    uint32_t less = Nil;
    uint32_t rest = Nil;
    Split(root_, node, less, rest);
    root_ = Merge(Merge(less, node), rest);
}

std::optional<RankIndex::Stored> RankIndex::Find(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return Stored{nodes_[node].score, nodes_[node].sequence};
}

std::optional<PlayerRecord> RankIndex::Record(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    const Node& found = nodes_[node];
    return PlayerRecord{std::string(found.Id()), found.username, found.score, found.profileImageNumber};
}

std::optional<uint64_t> RankIndex::Position(std::string_view id) const {
    uint32_t node = Lookup(id);
    if (node == Nil) {
        return std::nullopt;
    }
    return CountHigher(nodes_[node].score) + 1;
}

std::vector<TopEntry> RankIndex::Top(size_t count) const {
    std::vector<TopEntry> out;
    out.reserve(std::min(count, nodes_.size()));
    std::vector<uint32_t> stack;
    uint32_t current = root_;
    while ((current != Nil || !stack.empty()) && out.size() < count) {
        while (current != Nil) {
            stack.push_back(current);
            current = nodes_[current].left;
        }
        current = stack.back();
        stack.pop_back();
        const Node& node = nodes_[current];
        TopEntry entry;
        bool tied = !out.empty() && out.back().record.score == node.score;
        entry.position = tied ? out.back().position : out.size() + 1;
        entry.record =
            PlayerRecord{std::string(node.Id()), node.username, node.score, node.profileImageNumber};
        out.push_back(std::move(entry));
        current = node.right;
    }
    return out;
}

bool RankIndex::Valid() const {
    uint32_t size = 0;
    if (!ValidSubtree(root_, size) || size != nodes_.size()) {
        return false;
    }
    for (uint32_t i = 0; i < nodes_.size(); ++i) {
        if (Lookup(nodes_[i].Id()) != i) {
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
    const Node& n = nodes_[node];
    uint32_t leftSize = 0;
    uint32_t rightSize = 0;
    if (!ValidSubtree(n.left, leftSize) || !ValidSubtree(n.right, rightSize)) {
        return false;
    }
    if (n.left != Nil && (!Before(n.left, node) || nodes_[n.left].priority > n.priority)) {
        return false;
    }
    if (n.right != Nil && (!Before(node, n.right) || nodes_[n.right].priority > n.priority)) {
        return false;
    }
    size = leftSize + rightSize + 1;
    return n.size == size;
}

bool RankIndex::Before(uint32_t a, uint32_t b) const {
    const Node& x = nodes_[a];
    const Node& y = nodes_[b];
    if (x.score != y.score) {
        return x.score > y.score;
    }
    return x.sequence < y.sequence;
}

void RankIndex::Resize(uint32_t node) {
    Node& n = nodes_[node];
    n.size = SizeOf(n.left) + SizeOf(n.right) + 1;
}

void RankIndex::Split(uint32_t tree, uint32_t key, uint32_t& less, uint32_t& rest) {
    if (tree == Nil) {
        less = Nil;
        rest = Nil;
        return;
    }
    if (Before(tree, key)) {
        Split(nodes_[tree].right, key, nodes_[tree].right, rest);
        less = tree;
    } else {
        Split(nodes_[tree].left, key, less, nodes_[tree].left);
        rest = tree;
    }
    Resize(tree);
}

uint32_t RankIndex::Merge(uint32_t a, uint32_t b) {
    if (a == Nil)
        return b;
    if (b == Nil)
        return a;
    if (nodes_[a].priority > nodes_[b].priority) {
        nodes_[a].right = Merge(nodes_[a].right, b);
        Resize(a);
        return a;
    }
    nodes_[b].left = Merge(a, nodes_[b].left);
    Resize(b);
    return b;
}

uint32_t RankIndex::Erase(uint32_t tree, uint32_t key) {
    if (tree == Nil) {
        return Nil;
    }
    if (tree == key) {
        return Merge(nodes_[tree].left, nodes_[tree].right);
    }
    if (Before(key, tree)) {
        nodes_[tree].left = Erase(nodes_[tree].left, key);
    } else {
        nodes_[tree].right = Erase(nodes_[tree].right, key);
    }
    Resize(tree);
    return tree;
}

uint64_t RankIndex::CountHigher(int32_t score) const {
    uint64_t count = 0;
    uint32_t current = root_;
    while (current != Nil) {
        const Node& node = nodes_[current];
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
    return hash ^ (hash >> 29);
}

uint32_t RankIndex::Lookup(std::string_view id) const {
    size_t mask = table_.size() - 1;
    for (size_t slot = Hash(id) & mask;; slot = (slot + 1) & mask) {
        uint32_t node = table_[slot];
        if (node == Nil) {
            return Nil;
        }
        if (nodes_[node].Id() == id) {
            return node;
        }
    }
}

void RankIndex::AddToTable(uint32_t node) {
    if ((nodes_.size()) * 2 > table_.size()) {
        GrowTable();
    }
    size_t mask = table_.size() - 1;
    size_t slot = Hash(nodes_[node].Id()) & mask;
    while (table_[slot] != Nil) {
        slot = (slot + 1) & mask;
    }
    table_[slot] = node;
}

void RankIndex::GrowTable() {
    std::vector<uint32_t> bigger(table_.size() * 2, Nil);
    size_t mask = bigger.size() - 1;
    for (uint32_t node : table_) {
        if (node == Nil) {
            continue;
        }
        size_t slot = Hash(nodes_[node].Id()) & mask;
        while (bigger[slot] != Nil) {
            slot = (slot + 1) & mask;
        }
        bigger[slot] = node;
    }
    table_ = std::move(bigger);
}

uint32_t RankIndex::NextPriority() {
    // xorshift64*: the treap needs only well spread priorities, not secure ones.
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    return static_cast<uint32_t>((randomState_ * 0x2545f4914f6cdd1dull) >> 32);
}

}  // namespace dh
