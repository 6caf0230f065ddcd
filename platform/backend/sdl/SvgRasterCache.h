#pragma once
// Rasterises the game's SVG pictures with librsvg at the pixel size they are drawn and keeps
// the textures, least recently used first out, up to a byte budget. Sizes are rounded up to a
// few steps per octave so that animated scaling reuses rasters instead of making one per frame.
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
    explicit SvgRasterCache(SDL_Renderer* renderer, std::size_t byteBudget = 64u << 20);
    ~SvgRasterCache();
    SvgRasterCache(const SvgRasterCache&) = delete;
    SvgRasterCache& operator=(const SvgRasterCache&) = delete;

    // A texture of the picture for drawing at about width × height pixels (nullptr when the
    // picture has no readable file). The texture stays valid until the next call.
    SDL_Texture* Get(const Picture& picture, float width, float height);

    // The raster size used for a drawn size: the longer side rounded up to 2^(k/4) pixels.
    static void RasterSize(float width, float height, int& outW, int& outH);
    // Renders an SVG file into straight-alpha ARGB pixels (0xAARRGGBB), stretched to w × h.
    static bool Rasterize(_RsvgHandle* handle, float intrinsicW, float intrinsicH, int w, int h,
                          std::vector<std::uint32_t>& pixels);

    std::size_t BytesUsed() const { return bytes_; }
    std::size_t Entries() const { return entries_.size(); }
    void Clear();

private:
    struct Key {
        const Picture* picture;
        int w, h;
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
        SDL_Texture* texture;
        std::size_t bytes;
    };
    _RsvgHandle* HandleFor(const Picture& picture);
    void EvictTo(std::size_t budget);

    SDL_Renderer* renderer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<std::string, _RsvgHandle*> handles_;  // by path; nullptr: unreadable
};

}  // namespace dh
