#pragma once
// Rasterises the game's SVG pictures with librsvg at the exact pixel size they are drawn (so a
// picture is sharp and is copied without scaling) and keeps the textures, least recently used
// first out, up to a byte budget. While a picture's drawn size keeps changing (a scale
// animation), the nearest raster it already has stands in for it; once a size has held for a
// few frames it gets its own raster.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct _RsvgHandle;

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

    // A texture of the picture for drawing at width × height pixels, its own size (which
    // differs while the size is settling) and whether every pixel is opaque; nullptr when the picture has no
    // readable file. The texture stays valid until the next call.
    SDL_Texture* Get(const Picture& picture, int width, int height, int* textureW = nullptr,
                     int* textureH = nullptr, bool* opaque = nullptr, bool mirrored = false);
    // The raster's own straight-alpha pixels (rows of `*rasterW`), when the cache keeps them.
    const std::vector<std::uint32_t>* Pixels(const Picture& picture, int width, int height, int* rasterW,
                                             int* rasterH, bool* opaque, bool mirrored = false);
    // Marks the start of a drawn frame (for telling settled sizes from animated ones).
    void BeginFrame();
    // Frames a new size must hold before it gets a raster of its own.
    static constexpr int SettleFrames = 3;
    // Renders an SVG file into straight-alpha ARGB pixels (0xAARRGGBB), stretched to w × h and
    // optionally mirrored left to right (a mirrored raster copies faster than a mirrored draw).
    static bool Rasterize(_RsvgHandle* handle, float intrinsicW, float intrinsicH, int w, int h,
                          bool mirrored, std::vector<std::uint32_t>& pixels);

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
        Key key;
        SDL_Texture* texture;  // made on first use when pixels are kept
        std::size_t bytes;
        bool opaque;
        std::vector<std::uint32_t> pixels;
    };
    struct Pending {
        long first, last;
    };
    _RsvgHandle* HandleFor(const Picture& picture);
    void EvictTo(std::size_t budget);
    Entry* Make(const Key& key);
    Entry* Find(const Picture& picture, int width, int height, bool mirrored);
    bool EnsureTexture(Entry& entry);
    const Entry* Nearest(const Picture& picture, int w, int h, bool mirrored) const;

    SDL_Renderer* renderer_;
    std::size_t budget_;
    bool keepPixels_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<std::string, _RsvgHandle*> handles_;  // by path; nullptr: unreadable
    std::unordered_map<Key, Pending, KeyHash> pending_;
    long frame_ = 0;
};

}  // namespace dh
