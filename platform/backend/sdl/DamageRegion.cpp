#include "platform/backend/sdl/DamageRegion.h"

#include <algorithm>

#include "platform/backend/sdl/DrawList.h"

namespace dh {

void DamageRegion::Mark(const PixelRect& r) {
    if (r.Empty())
        return;
    int c0 = std::clamp(r.x0 / Tile, 0, columns_), c1 = std::clamp((r.x1 + Tile - 1) / Tile, 0, columns_);
    int r0 = std::clamp(r.y0 / Tile, 0, rows_), r1 = std::clamp((r.y1 + Tile - 1) / Tile, 0, rows_);
    for (int y = r0; y < r1; ++y)
        std::fill(tiles_.begin() + y * columns_ + c0, tiles_.begin() + y * columns_ + c1, std::uint8_t(1));
}

bool DamageRegion::Between(const DrawList& before, const DrawList& now, std::vector<PixelRect>& out) {
    out.clear();
    const int width = now.TargetWidth(), height = now.TargetHeight();
    const std::vector<DrawCommand>& old = before.Commands();
    const std::vector<DrawCommand>& cur = now.Commands();
    if (old.empty() || before.TargetWidth() != width || before.TargetHeight() != height || width <= 0 ||
        height <= 0)
        return false;

    // Pair each command with an unclaimed equal one of the earlier frame.
    byHash_.clear();
    for (std::size_t j = 0; j < old.size(); ++j)
        byHash_.emplace_back(old[j].hash, std::uint32_t(j));
    std::sort(byHash_.begin(), byHash_.end());
    claimed_.assign(old.size(), 0);
    match_.assign(cur.size(), -1);
    for (std::size_t i = 0; i < cur.size(); ++i) {
        auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(cur[i].hash, std::uint32_t(0)));
        for (; it != byHash_.end() && it->first == cur[i].hash; ++it) {
            if (!claimed_[it->second] && now.Same(cur[i], before, old[it->second])) {
                match_[i] = std::int32_t(it->second);
                claimed_[it->second] = 1;
                break;
            }
        }
    }

    // Of the pairs, the longest run that keeps its order: those commands draw over the same
    // things in both frames. The rest of the pairs moved in the order and count as changed.
    tails_.clear();
    previous_.assign(cur.size(), -1);
    for (std::size_t i = 0; i < cur.size(); ++i) {
        std::int32_t m = match_[i];
        if (m < 0)
            continue;
        auto at = std::lower_bound(tails_.begin(), tails_.end(), m,
                                   [&](std::int32_t tail, std::int32_t value) { return match_[tail] < value; });
        previous_[i] = at == tails_.begin() ? -1 : *(at - 1);
        if (at == tails_.end())
            tails_.push_back(std::int32_t(i));
        else
            *at = std::int32_t(i);
    }
    kept_.assign(cur.size(), 0);
    for (std::int32_t i = tails_.empty() ? -1 : tails_.back(); i >= 0; i = previous_[i]) {
        kept_[i] = 1;
        claimed_[match_[i]] = 2;
    }

    columns_ = (width + Tile - 1) / Tile;
    rows_ = (height + Tile - 1) / Tile;
    tiles_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (claimed_[j] != 2)
            Mark(old[j].bounds);
    }
    for (std::size_t i = 0; i < cur.size(); ++i) {
        if (!kept_[i])
            Mark(cur[i].bounds);
    }
    std::size_t marked = std::size_t(std::count(tiles_.begin(), tiles_.end(), std::uint8_t(1)));
    if (marked * 10 > tiles_.size() * 7)
        return false;

    // Runs of marked tiles on each row; a run that repeats the one above it grows that
    // rectangle downwards.
    struct Open {
        int c0, c1, r0;
    };
    std::vector<Open> open, next;
    auto emit = [&](const Open& o, int r1) {
        out.push_back(PixelRect{o.c0 * Tile, o.r0 * Tile, o.c1 * Tile, r1 * Tile}.Intersect({0, 0, width, height}));
    };
    for (int r = 0; r <= rows_; ++r) {
        next.clear();
        std::size_t k = 0;
        for (int c = 0; r < rows_ && c < columns_;) {
            if (!tiles_[std::size_t(r) * std::size_t(columns_) + std::size_t(c)]) {
                ++c;
                continue;
            }
            int c0 = c;
            while (c < columns_ && tiles_[std::size_t(r) * std::size_t(columns_) + std::size_t(c)])
                ++c;
            while (k < open.size() && open[k].c0 < c0)
                emit(open[k++], r);
            if (k < open.size() && open[k].c0 == c0 && open[k].c1 == c)
                next.push_back(open[k++]);
            else
                next.push_back({c0, c, r});
        }
        while (k < open.size())
            emit(open[k++], r);
        open.swap(next);
    }
    return true;
}

}  // namespace dh
