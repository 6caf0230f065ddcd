#pragma once
// Rasterises the game's pictures (see PictureSource) at the exact pixel size they are drawn (so a
// picture is sharp and is copied without scaling) and keeps the textures, least recently used
// first out, up to a byte budget. While a picture's drawn size keeps changing (a scale
// animation), the nearest raster it already has stands in for it; once a size has held for a
// few frames it gets its own raster. The rasters a frame still lacks can be asked for first and
// then drawn together on worker threads (handles are independent of each other); what a
// frame uses stays in the cache until the next frame begins, whatever the budget.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/sdl/PictureSource.h"
#include "platform/backend/sdl/PixelGeometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace dh {

struct Picture;

class SvgRasterCache {
public:
    // With keepPixels the rasters stay in memory as pixels and become SDL textures only when a
    // draw needs one (the software target copies plain rasters itself, much faster).
    explicit SvgRasterCache(SDL_Renderer* renderer, std::size_t byteBudget = 64u << 20,
                            bool keepPixels = false);
    ~SvgRasterCache();
    SvgRasterCache(const SvgRasterCache&) = delete;
    SvgRasterCache& operator=(const SvgRasterCache&) = delete;

    struct Raster {
        const std::uint32_t* pixels = nullptr;  // straight alpha, rows of `width`; when pixels are kept
        SDL_Texture* texture = nullptr;         // when they are not
        int width = 0, height = 0;              // its own size: differs while a size is settling
        bool opaque = false;                    // every pixel
        // A rectangle of it where every pixel is opaque (most of a panel with round corners).
        PixelRect inner;
        // The smallest rectangle holding every pixel that is not fully transparent, and each
        // row's such pixels as first | (one past the last) << 16 (nullptr without pixels).
        PixelRect visible;
        const std::uint32_t* rows = nullptr;
        std::uint64_t serial = 0;  // a new number for every raster drawn
    };
    // The picture's raster for drawing at width × height pixels; false when the picture has no
    // readable file, or (while misses are deferred) when the raster has still to be drawn. What
    // it gives stays valid until the next BeginFrame().
    bool Get(const Picture& picture, int width, int height, bool mirrored, Raster& out);
    // Marks the start of a drawn frame (for telling settled sizes from animated ones).
    void BeginFrame();
    // While on, Get() notes the rasters it lacks instead of drawing them one by one.
    void DeferMisses(bool on) { defer_ = on; }
    // Draws the noted rasters, several at a time; returns how many were noted.
    std::size_t DrawDeferred();
    // At most this many pixels of noted rasters are drawn by one DrawDeferred() (at least one
    // raster; 0: no limit); the rest are left for later frames, so that a host without threads
    // can spread a screen's first drawing over several frames. Lacking() is how many the last
    // DrawDeferred() left, with those whose source is still being read.
    void CapDeferredPixels(std::size_t pixels) { deferredCap_ = pixels; }
    // While above 0, a noted raster of more pixels than this, of a picture that has no raster yet,
    // is first drawn at a third of its width and height, and stands in for the picture's sharp
    // rasters for as long as this stays on: a screen's first drawing shows sooner. Once it is off,
    // the sharp rasters are drawn at once, the drafts standing in while they are drawn.
    void DraftLarge(std::size_t pixels) { draftOver_ = pixels; }
    std::size_t Lacking() const { return lacking_; }
    // Rasters of another size that stood in for a settling one since BeginFrame().
    int StandIns() const { return standIns_; }
    // Parsed files kept for drawing new sizes (a parsed file holds many times the file's size).
    static constexpr std::size_t MaxParsedFiles = 8;
    std::size_t ParsedFiles() const;
    // Frames a new size must hold before it gets a raster of its own.
    static constexpr int SettleFrames = 3;
    // A target that scales what it draws (a GPU) can take a raster a little off the size asked
    // for as that size's own: a picture moved by a fraction of a pixel rounds its edges to a size
    // one pixel off, and a large picture on a large screen (a background at three device pixels
    // to a point) would otherwise be drawn anew each time it moves. Off by at most one pixel, or
    // half a percent of a large size. Off for a target that copies rasters pixel for pixel.
    void ScaleNearSizes(bool on) { nearSizes_ = on; }

    // Whether the picture's source is still being read (PictureSource::StillReading): a raster
    // of it may come in a later frame.
    bool StillReading(const Picture& picture) const;
    // Takes effect as rasters are next added.
    void SetBudget(std::size_t byteBudget) { budget_ = byteBudget; }
    std::size_t BytesUsed() const { return bytes_; }
    std::size_t Entries() const { return entries_.size(); }
    void Clear();

private:
    struct Key {
        const Picture* picture;
        int w, h;
        bool mirrored;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.picture) ^ (std::size_t(k.w) * 73856093u) ^
                   (std::size_t(k.h) * 19349663u);
        }
    };
    struct Entry {
        Key key{};
        SDL_Texture* texture = nullptr;  // made on first use when pixels are kept
        std::size_t bytes = 0;
        bool opaque = false;
        std::vector<std::uint32_t> pixels;
        std::uint64_t serial = 0;
        long usedInFrame = 0;
        PixelRect inner, visible;
        std::vector<std::uint32_t> rows;
        bool draft = false;  // drawn small for DraftLarge
    };
    struct Pending {
        long first, last;
    };
    PictureSource::Handle* HandleFor(const Picture& picture);
    void EvictTo(std::size_t budget);
    Entry* Make(const Key& key);
    Entry* Insert(const Key& key, std::vector<std::uint32_t> pixels, bool draft = false);
    Entry* Find(const Picture& picture, int width, int height, bool mirrored);
    bool EnsureTexture(Entry& entry);
    const Entry* Nearest(const Picture& picture, int w, int h, bool mirrored) const;

    SDL_Renderer* renderer_;
    std::size_t budget_;
    bool keepPixels_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    struct Parsed {
        PictureSource::Handle* handle = nullptr;  // nullptr: unreadable
        long used = 0;                            // frame
    };
    std::unordered_map<std::string, Parsed> handles_;  // by path
    bool readerReady_ = false;
    std::unordered_map<Key, Pending, KeyHash> pending_;
    long frame_ = 0;
    std::uint64_t serials_ = 0;
    bool defer_ = false;
    bool nearSizes_ = false;
    std::size_t deferredCap_ = 0;
    std::size_t draftOver_ = 0;
    std::size_t lacking_ = 0;
    int standIns_ = 0;
    std::vector<Key> deferred_;
    // Rasters whose drawing goes on over frames (a source that draws a large one in pieces), by
    // picture and mirroring: a size a pixel off asks for the one under way (see ScaleNearSizes).
    std::map<std::pair<const Picture*, bool>, Key> underWay_;
};

}  // namespace dh
