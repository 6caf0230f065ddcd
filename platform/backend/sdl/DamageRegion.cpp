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

void DamageRegion::MarkDifference(const PixelRect& a, const PixelRect& b) {
    for (int pass = 0; pass < 2; ++pass) {
        const PixelRect& r = pass ? b : a;
        PixelRect o = (pass ? a : b).Intersect(r);
        if (o.Empty()) {
            Mark(r);
            continue;
        }
        // r less o: the bands above and below o, and the pieces left and right of it.
        Mark({r.x0, r.y0, r.x1, o.y0});
        Mark({r.x0, o.y1, r.x1, r.y1});
        Mark({r.x0, o.y0, o.x0, o.y1});
        Mark({o.x1, o.y0, r.x1, o.y1});
    }
}

void DamageRegion::MarkChange(const DrawList& before, const DrawCommand& was, const DrawList& now,
                              const DrawCommand& is) {
    bool alike = was.kind == is.kind && was.clip == is.clip && was.color == is.color &&
                 was.source.serial == is.source.serial && was.source.width == is.source.width &&
                 was.source.height == is.source.height && was.source.opaque == is.source.opaque;
    if (alike && was.kind == DrawKind::Fill) {
        // Where both fill, they fill alike.
        MarkDifference(was.bounds, is.bounds);
        return;
    }
    if (alike && was.kind == DrawKind::Copy && float(was.dst.x0) - was.sx == float(is.dst.x0) - is.sx &&
        float(was.dst.y0) - was.sy == float(is.dst.y0) - is.sy) {
        // The same picture in the same place, more or less of it shown.
        MarkDifference(was.bounds, is.bounds);
        return;
    }
    if (alike && was.kind == DrawKind::Triangles) {
        // Triangles both have at the start and at the end, in the same order, draw alike; the
        // ones between are marked.
        const CanvasVertex* a = before.Corners(was);
        const CanvasVertex* b = now.Corners(is);
        std::size_t na = was.count / 3, nb = is.count / 3;
        auto same = [&](std::size_t i, std::size_t j) {
            for (int k = 0; k < 3; ++k) {
                if (!(a[3 * i + k] == b[3 * j + k]))
                    return false;
            }
            return true;
        };
        std::size_t head = 0;
        while (head < na && head < nb && same(head, head))
            ++head;
        std::size_t tail = 0;
        while (tail < na - head && tail < nb - head && same(na - 1 - tail, nb - 1 - tail))
            ++tail;
        for (std::size_t i = head; i < na - tail; ++i)
            Mark(DrawList::CornerBounds(a + 3 * i, 3).Intersect(was.clip));
        for (std::size_t j = head; j < nb - tail; ++j)
            Mark(DrawList::CornerBounds(b + 3 * j, 3).Intersect(is.clip));
        return;
    }
    Mark(was.bounds);
    Mark(is.bounds);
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
        auto it =
            std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(cur[i].hash, std::uint32_t(0)));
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
        auto at =
            std::lower_bound(tails_.begin(), tails_.end(), m,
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
    // Between two kept commands lie the ones that changed. As many before as now: each took
    // the place of the one at the same place before.
    std::size_t i = 0, j = 0;
    for (;;) {
        std::size_t nextNew = i;
        while (nextNew < cur.size() && !kept_[nextNew])
            ++nextNew;
        std::size_t nextOld = nextNew < cur.size() ? std::size_t(match_[nextNew]) : old.size();
        if (nextNew - i == nextOld - j) {
            for (std::size_t k = 0; k < nextNew - i; ++k)
                MarkChange(before, old[j + k], now, cur[i + k]);
        } else {
            for (std::size_t k = j; k < nextOld; ++k)
                Mark(old[k].bounds);
            for (std::size_t k = i; k < nextNew; ++k)
                Mark(cur[k].bounds);
        }
        if (nextNew >= cur.size())
            break;
        i = nextNew + 1;
        j = nextOld + 1;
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
        out.push_back(
            PixelRect{o.c0 * Tile, o.r0 * Tile, o.c1 * Tile, r1 * Tile}.Intersect({0, 0, width, height}));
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
