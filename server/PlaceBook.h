#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PlayerRecord.h"
#include "RankIndex.h"

namespace dh {

// The embedded store's writer decides the sequence number of each upload (its place among equal
// scores) before it writes the batch: a re-sent equal score keeps the player's sequence, anything
// else takes the next one. The writer moves on to the next batch while another thread still puts
// the last committed one into the index, so the latest state of an id is, in this order: earlier
// in the batch being written, in the last committed batch, in the index. The index must already
// hold every batch committed before the last one. Used by the writer thread only.
class PlaceBook {
public:
    // The first sequence number to hand out; past every sequence already stored.
    explicit PlaceBook(uint64_t nextSequence = 1) : nextSequence_(nextSequence) {}

    // The sequence for `record` in the batch being written; `inIndex` is what the index holds for
    // the id (nullopt for an unknown id).
    uint64_t Place(const PlayerRecord& record, const std::optional<RankIndex::Stored>& inIndex);
    // Whether Place() needs to look at the index for this id.
    bool Knows(std::string_view id) const;

    // The batch is on disk: it becomes the one the index may not hold yet. Call it only once the
    // index holds the batch committed before.
    void Committed();
    // Nothing of the batch was stored: its places are forgotten and its sequence numbers reused.
    void Failed();

    uint64_t NextSequence() const { return nextSequence_; }

private:
    using Places = std::unordered_map<std::string, RankIndex::Stored>;
    const RankIndex::Stored* Latest(std::string_view id) const;

    uint64_t nextSequence_;
    uint64_t batchFirstSequence_ = 0;
    bool batchOpen_ = false;
    Places writing_;
    Places committed_;
};

}  // namespace dh
