/*
 * Keeps the places of the open batch and of the last committed one in two maps. The first Place()
 * opens a batch, and Committed() or Failed() closes it. With no batch open, those two do nothing.
 */
#include "PlaceBook.h"

namespace dh {

const RankIndex::Stored* PlaceBook::Latest(std::string_view id) const {
    // The maps are small (one batch each), so a temporary key costs little next to a write.
    std::string key(id);
    if (auto it = writing_.find(key); it != writing_.end()) {
        return &it->second;
    }
    if (auto it = committed_.find(key); it != committed_.end()) {
        return &it->second;
    }
    return nullptr;
}

bool PlaceBook::Knows(std::string_view id) const {
    return Latest(id) != nullptr;
}

uint64_t PlaceBook::Place(const PlayerRecord& record, const std::optional<RankIndex::Stored>& inIndex) {
    if (!batchOpen_) {
        batchOpen_ = true;
        batchFirstSequence_ = nextSequence_;
        writing_.clear();
    }
    const RankIndex::Stored* known = Latest(record.id);
    std::optional<RankIndex::Stored> previous = known ? std::optional(*known) : inIndex;
    // With 8 next and a stored score of 50 at 3, another 50 returns 3, while 60 returns 8 and
    // leaves 9 next.
    uint64_t sequence = previous && previous->score == record.score ? previous->sequence : nextSequence_++;
    writing_[record.id] = RankIndex::Stored{record.score, sequence};
    return sequence;
}

void PlaceBook::Committed() {
    if (!batchOpen_) {
        return;
    }
    batchOpen_ = false;
    committed_.swap(writing_);
    writing_.clear();
}

void PlaceBook::Failed() {
    if (!batchOpen_) {
        return;
    }
    batchOpen_ = false;
    // Rewinds to the number that was next when the batch opened.
    nextSequence_ = batchFirstSequence_;
    writing_.clear();
}

}  // namespace dh
