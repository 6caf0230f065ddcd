#include "platform/backend/sdl/SvgRasterCache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Log.h"

namespace dh {

SvgRasterCache::SvgRasterCache(SDL_Renderer* renderer, std::size_t byteBudget, bool keepPixels)
    : renderer_(renderer), budget_(byteBudget), keepPixels_(keepPixels) {}

SvgRasterCache::~SvgRasterCache() {
    Clear();
    for (auto& [path, parsed] : handles_)
        PictureSource::Release(parsed.handle);
}

void SvgRasterCache::Clear() {
    for (Entry& e : entries_) {
        if (e.texture)
            SDL_DestroyTexture(e.texture);
    }
    entries_.clear();
    index_.clear();
    underWay_.clear();
    bytes_ = 0;
}

std::size_t SvgRasterCache::ParsedFiles() const {
    std::size_t parsed = 0;
    for (const auto& [path, file] : handles_)
        parsed += file.handle != nullptr;
    return parsed;
}

void SvgRasterCache::BeginFrame() {
    ++frame_;
    standIns_ = 0;
    // A parsed file is only needed to draw a raster of a new size, and holds far more memory
    // than the file; no drawing is under way between frames, so past the cap the least
    // recently used go (parsed again if they are needed again). Unreadable files stay
    // remembered, so that they are not tried again.
    if (std::size_t parsed = ParsedFiles(); parsed > MaxParsedFiles) {
        std::vector<std::pair<long, std::string>> byUse;
        for (const auto& [path, file] : handles_) {
            if (file.handle)
                byUse.emplace_back(file.used, path);
        }
        std::sort(byUse.begin(), byUse.end());
        for (std::size_t i = 0; i < parsed - MaxParsedFiles; ++i) {
            auto it = handles_.find(byUse[i].second);
            PictureSource::Release(it->second.handle);
            handles_.erase(it);
        }
    }
    if (frame_ % 120 == 0) {
        std::erase_if(pending_, [this](const auto& kv) { return kv.second.last < frame_ - 2; });
    }
}

PictureSource::Handle* SvgRasterCache::HandleFor(const Picture& picture) {
    auto it = handles_.find(picture.path);
    if (it != handles_.end()) {
        it->second.used = frame_;
        return it->second.handle;
    }
    PictureSource::Handle* handle = PictureSource::Open(picture);
    handles_[picture.path] = Parsed{handle, frame_};
    return handle;
}

void SvgRasterCache::EvictTo(std::size_t budget) {
    // What this frame draws stays, over budget for a while if need be: its draws are listed
    // before any is carried out. It is passed over, not stopped at, so that one raster still
    // in use cannot keep the last screen's older ones alive behind it.
    auto it = entries_.end();
    while (bytes_ > budget && it != entries_.begin()) {
        --it;
        if (it->usedInFrame == frame_)
            continue;
        if (it->texture)
            SDL_DestroyTexture(it->texture);
        bytes_ -= it->bytes;
        index_.erase(it->key);
        it = entries_.erase(it);
    }
}

const SvgRasterCache::Entry* SvgRasterCache::Nearest(const Picture& picture, int w, int h,
                                                     bool mirrored) const {
    const Entry* best = nullptr;
    long bestScore = 0;
    for (const Entry& e : entries_) {
        if (e.key.picture != &picture || e.key.mirrored != mirrored)
            continue;
        // Prefer a larger raster (shrinking looks better than blowing up).
        long dw = e.key.w - w, dh = e.key.h - h;
        long score = (dw < 0 ? -4 * dw : dw) + (dh < 0 ? -4 * dh : dh);
        if (!best || score < bestScore)
            best = &e, bestScore = score;
    }
    return best;
}

bool SvgRasterCache::EnsureTexture(Entry& e) {
    if (e.texture)
        return true;
    e.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.key.w, e.key.h);
    if (!e.texture)
        return false;
    SDL_UpdateTexture(e.texture, nullptr, e.pixels.data(), e.key.w * 4);
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    std::size_t more = std::size_t(e.key.w) * std::size_t(e.key.h) * 4;
    e.bytes += more;
    bytes_ += more;
    return true;
}

SvgRasterCache::Entry* SvgRasterCache::Make(const Key& key) {
    if (defer_) {
        if (auto known = handles_.find(key.picture->path); known != handles_.end() && !known->second.handle)
            return nullptr;  // unreadable: nothing to wait for
        if (std::find(deferred_.begin(), deferred_.end(), key) == deferred_.end())
            deferred_.push_back(key);
        return nullptr;
    }
    PictureSource::Handle* handle = HandleFor(*key.picture);
    if (!handle)
        return nullptr;
    std::vector<std::uint32_t> pixels;
    if (!PictureSource::Draw(handle, *key.picture, key.w, key.h, key.mirrored, pixels)) {
        if (PictureSource::StillReading(handle)) {
            ++lacking_;
            underWay_[{key.picture, key.mirrored}] = key;
            return nullptr;
        }
        Log::Write("Picture could not be drawn: " + key.picture->path);
        handles_[key.picture->path] = Parsed{nullptr, frame_};
        PictureSource::Release(handle);
        return nullptr;
    }
    return Insert(key, std::move(pixels));
}

namespace {

// The opaque run of the middle row, grown up and down while whole rows of it stay opaque: for
// a panel with round corners, all of it but the rows of the corners.
PixelRect OpaqueInner(const std::vector<std::uint32_t>& pixels, int w, int h) {
    auto solid = [&](int x, int y) {
        return (pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] >> 24) == 0xFF;
    };
    int cx = w / 2, cy = h / 2;
    if (w <= 0 || h <= 0 || !solid(cx, cy))
        return {};
    int x0 = cx, x1 = cx + 1;
    while (x0 > 0 && solid(x0 - 1, cy))
        --x0;
    while (x1 < w && solid(x1, cy))
        ++x1;
    auto rowSolid = [&](int y) {
        for (int x = x0; x < x1; ++x)
            if (!solid(x, y))
                return false;
        return true;
    };
    int y0 = cy, y1 = cy + 1;
    while (y0 > 0 && rowSolid(y0 - 1))
        --y0;
    while (y1 < h && rowSolid(y1))
        ++y1;
    return {x0, y0, x1, y1};
}

// Where each row has pixels that show, and the box round all of them.
PixelRect VisibleRows(const std::vector<std::uint32_t>& pixels, int w, int h,
                      std::vector<std::uint32_t>& rows) {
    rows.assign(std::size_t(h), 0);
    PixelRect box;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(w);
        int lo = 0, hi = w;
        while (lo < w && (row[lo] >> 24) == 0)
            ++lo;
        while (hi > lo && (row[hi - 1] >> 24) == 0)
            --hi;
        if (lo >= hi)
            continue;
        rows[std::size_t(y)] = std::uint32_t(lo) | (std::uint32_t(hi) << 16);
        box = box.Union({lo, y, hi, y + 1});
    }
    return box;
}

}  // namespace

SvgRasterCache::Entry* SvgRasterCache::Insert(const Key& key, std::vector<std::uint32_t> pixels, bool draft) {
    bool opaque =
        std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    PixelRect inner = opaque ? PixelRect{0, 0, key.w, key.h} : OpaqueInner(pixels, key.w, key.h);
    std::vector<std::uint32_t> rows;
    PixelRect visible = VisibleRows(pixels, key.w, key.h, rows);
    std::size_t bytes = std::size_t(key.w) * std::size_t(key.h) * 4;
    EvictTo(budget_ > bytes ? budget_ - bytes : 0);
    entries_.emplace_front();
    Entry& e = entries_.front();
    e.key = key;
    e.texture = nullptr;
    e.bytes = 0;
    e.opaque = opaque;
    e.pixels = std::move(pixels);
    // Apart from the text cache's numbers (see SdlTextCache).
    e.serial = (1ull << 62) | ++serials_;
    e.usedInFrame = frame_;
    e.inner = inner;
    e.visible = visible;
    e.rows = std::move(rows);
    e.draft = draft;
    index_[key] = entries_.begin();
    if (keepPixels_) {
        e.bytes = bytes + e.rows.size() * sizeof(std::uint32_t);
        bytes_ += e.bytes;
    } else {
        bool made = EnsureTexture(e);
        e.pixels = {};
        e.rows = {};
        if (!made) {
            index_.erase(key);
            entries_.pop_front();
            return nullptr;
        }
    }
    return &e;
}

std::size_t SvgRasterCache::DrawDeferred() {
    std::vector<Key> keys;
    keys.swap(deferred_);
    lacking_ = 0;
    if (keys.empty())
        return 0;
    if (deferredCap_ > 0) {
        std::size_t pixels = 0, kept = 0;
        while (kept < keys.size() &&
               (kept == 0 || pixels + std::size_t(keys[kept].w) * std::size_t(keys[kept].h) <= deferredCap_))
            pixels += std::size_t(keys[kept].w) * std::size_t(keys[kept].h), ++kept;
        lacking_ = keys.size() - kept;
        keys.resize(kept);
    }
    // A large picture not drawn before is drawn small first, while drafts are asked for.
    std::vector<char> drafts(keys.size(), 0);
    if (draftOver_ > 0) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Key& key = keys[i];
            if (std::size_t(key.w) * std::size_t(key.h) <= draftOver_ ||
                Nearest(*key.picture, key.w, key.h, key.mirrored))
                continue;
            key.w = std::max(1, key.w / 3);
            key.h = std::max(1, key.h / 3);
            drafts[i] = 1;
        }
    }
    // Room first: the old screen's rasters go before the new screen's are drawn, not after.
    std::size_t needed = 0;
    for (const Key& key : keys)
        needed += std::size_t(key.w) * std::size_t(key.h) * 4;
    EvictTo(budget_ > needed ? budget_ - needed : 0);
    // One job per file: a handle is used by one thread at a time. A file not parsed yet is read
    // by the job that draws from it (one file at a time: reading may log), and past the files
    // kept for new sizes it goes again once drawn from, so that a screen of many pictures
    // never holds all of them parsed at once.
    struct Job {
        const Picture* picture = nullptr;
        PictureSource::Handle* handle = nullptr;
        bool open = false;      // still to be read
        bool fresh = false;     // read for this draw
        bool released = false;  // read, drawn from and let go
        std::vector<std::size_t> keys;
        std::vector<std::vector<std::uint32_t>> pixels;
        std::vector<char> drawn;
    };
    std::vector<Job> jobs;
    std::map<std::string, std::size_t> byPath;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& path = keys[i].picture->path;
        auto [it, added] = byPath.try_emplace(path, jobs.size());
        if (added) {
            Job job;
            job.picture = keys[i].picture;
            if (auto known = handles_.find(path); known != handles_.end()) {
                job.handle = known->second.handle;
                known->second.used = frame_;
            } else {
                job.open = job.fresh = true;
            }
            jobs.push_back(std::move(job));
        }
        jobs[it->second].keys.push_back(i);
    }
    // The biggest first: the frame waits for the slowest.
    auto area = [&keys](const Job& job) {
        long long sum = 0;
        for (std::size_t k : job.keys)
            sum += (long long)keys[k].w * keys[k].h;
        return sum;
    };
    std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return area(a) > area(b); });
    for (Job& job : jobs) {
        job.pixels.resize(job.keys.size());
        job.drawn.assign(job.keys.size(), 0);
    }
    std::mutex reading;
    std::atomic<long> keep{long(MaxParsedFiles) - long(ParsedFiles())};
    auto run = [&](Job& job) {
        if (job.open) {
            std::lock_guard<std::mutex> one(reading);
            job.handle = PictureSource::Open(*job.picture);
            job.open = false;
        }
        if (!job.handle)
            return;
        bool all = true;
        for (std::size_t k = 0; k < job.keys.size(); ++k) {
            const Key& key = keys[job.keys[k]];
            try {
                job.drawn[k] =
                    PictureSource::Draw(job.handle, *key.picture, key.w, key.h, key.mirrored, job.pixels[k]);
            } catch (const std::bad_alloc&) {
                job.pixels[k] = {};  // reported as not drawn
            }
            all = all && job.drawn[k];
        }
        if (job.fresh && all && keep.fetch_sub(1) <= 0) {
            PictureSource::Release(job.handle);
            job.handle = nullptr;
            job.released = true;
        }
    };
    // The SVG reader sets itself up on first use: that happens here, on this thread.
    if (!readerReady_) {
        for (Job& job : jobs) {
            if (job.open) {
                job.handle = PictureSource::Open(*job.picture);
                job.open = false;
                break;
            }
        }
        readerReady_ = true;
    }
    std::size_t threads =
        !PictureSource::kThreadSafe
            ? 1
            : std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<std::size_t>(threads, 8);
    if (threads <= 1) {
        for (Job& job : jobs)
            run(job);
    } else {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++)
                run(jobs[j]);
        };
        // This thread takes its share too.
        std::vector<std::thread> workers;
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
        for (std::thread& w : workers)
            w.join();
    }
    // Back on this thread: the cache, the log and the handles.
    for (Job& job : jobs) {
        bool failed = false;
        for (std::size_t k = 0; k < job.keys.size(); ++k) {
            const Key& key = keys[job.keys[k]];
            if (job.drawn[k]) {
                underWay_.erase({key.picture, key.mirrored});
                if (!index_.count(key))
                    Insert(key, std::move(job.pixels[k]), drafts[job.keys[k]] != 0);
            } else if (job.handle && PictureSource::StillReading(job.handle)) {
                ++lacking_;
                underWay_[{key.picture, key.mirrored}] = key;
            } else if (job.handle)
                failed = true;
        }
        const std::string& path = job.picture->path;
        if (job.fresh && !job.released)
            handles_[path] = Parsed{job.handle, frame_};  // kept, or remembered as unreadable
        if (failed) {
            Log::Write("Picture could not be drawn: " + path);
            handles_[path] = Parsed{nullptr, frame_};
            PictureSource::Release(job.handle);
        }
    }
    return keys.size();
}

SvgRasterCache::Entry* SvgRasterCache::Find(const Picture& picture, int width, int height, bool mirrored) {
    if (picture.path.empty())
        return nullptr;
    Key key{&picture, std::clamp(width, 1, 8192), std::clamp(height, 1, 8192), mirrored};
    auto close = [](int have, int want) { return std::abs(have - want) <= std::max(1, want / 200); };
    // A raster still being drawn goes on being drawn: at its own size, for a size near enough to
    // take it, and with no frames of settling (it settled before it was begun).
    auto going = underWay_.find({&picture, mirrored});
    const bool continuing = going != underWay_.end() &&
                            (going->second == key ||
                             (nearSizes_ && close(going->second.w, key.w) && close(going->second.h, key.h)));
    if (continuing)
        key = going->second;
    if (auto it = index_.find(key); it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        it->second->usedInFrame = frame_;
        return &*it->second;
    }
    const Entry* near = Nearest(picture, key.w, key.h, mirrored);
    const Key nearKey = near ? near->key : Key{};
    auto standIn = [&](bool settling) {
        auto standing = index_.find(nearKey)->second;
        entries_.splice(entries_.begin(), entries_, standing);
        standing->usedInFrame = frame_;
        standIns_ += settling ? 1 : 0;
        return &*standing;
    };
    // While drafts are asked for, any raster of the picture will do.
    if (near && draftOver_ > 0)
        return standIn(false);
    if (near && nearSizes_) {
        if (close(near->key.w, key.w) && close(near->key.h, key.h)) {
            auto hit = index_.find(near->key)->second;
            entries_.splice(entries_.begin(), entries_, hit);
            hit->usedInFrame = frame_;
            return &*hit;
        }
    }
    // A draft is no size of its own: its sharp raster is drawn at once.
    if (near && !near->draft && !continuing) {
        Pending& p = pending_.try_emplace(key, Pending{frame_, frame_}).first->second;
        if (p.last < frame_ - 1)
            p.first = frame_;
        p.last = frame_;
        if (frame_ - p.first < SettleFrames - 1)
            return standIn(true);  // in use now: to the front, as a hit goes
    }
    pending_.erase(key);
    Entry* made = Make(key);
    // Until the raster is drawn (later this frame, or over frames while its source is still
    // read), the one there is stands in rather than nothing.
    if (!made && near && index_.count(nearKey) && (defer_ || StillReading(picture)))
        return standIn(false);
    return made;
}

bool SvgRasterCache::StillReading(const Picture& picture) const {
    auto it = handles_.find(picture.path);
    return it != handles_.end() && it->second.handle && PictureSource::StillReading(it->second.handle);
}

bool SvgRasterCache::Get(const Picture& picture, int width, int height, bool mirrored, Raster& out) {
    Entry* e = Find(picture, width, height, mirrored);
    if (!e || (!keepPixels_ && !EnsureTexture(*e)))
        return false;
    out.pixels = keepPixels_ ? e->pixels.data() : nullptr;
    out.texture = e->texture;
    out.width = e->key.w;
    out.height = e->key.h;
    out.opaque = e->opaque;
    out.inner = e->inner;
    out.visible = e->visible;
    out.rows = keepPixels_ ? e->rows.data() : nullptr;
    out.serial = e->serial;
    return true;
}

}  // namespace dh
