/*
 * Serves pictures from one PicturePack that every handle shares. Use sets the pack and must run
 * before Open, which cuts the content folder off a picture's path and keeps the rest as the key.
 * Draw unpacks that key through a small cache and resamples the pixels to the requested size;
 * Release frees the handle.
 */
#include "platform/backend/web/PackPictureSource.h"

#include <list>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/backend/web/PicturePack.h"
#include "platform/core/Log.h"

namespace dh {

namespace {
const PicturePack* pack = nullptr;
std::string contentPrefix;

// Unpacking a picture costs more than scaling it, and a picture is drawn again at new sizes
// (scale animations, a resized window): the last few unpacked ones are kept, newest first.
struct Unpacked {
    std::string key;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
std::list<Unpacked> unpacked;
// 20,971,520 bytes at four per pixel: five unpacked pictures of 1024 by 1024 just fit, a sixth
// pushes out the least recently used.
constexpr std::size_t kUnpackedBudget = 20u << 20;

// The result points into the cache and holds only until the next Unpack or Use.
const Unpacked* Unpack(const std::string& key) {
    for (auto it = unpacked.begin(); it != unpacked.end(); ++it) {
        if (it->key == key) {
            unpacked.splice(unpacked.begin(), unpacked, it);
            return &unpacked.front();
        }
    }
    Unpacked u;
    u.key = key;
    if (!pack || !pack->Decode(key, u.pixels, u.width, u.height))
        return nullptr;
    unpacked.push_front(std::move(u));
    std::size_t bytes = 0;
    for (auto it = unpacked.begin(); it != unpacked.end();) {
        // The total is not lowered after an erase, so everything older than the first picture over
        // the budget goes too.
        bytes += it->pixels.size() * sizeof(std::uint32_t);
        // The newest stays whatever its size.
        if (bytes > kUnpackedBudget && it != unpacked.begin())
            it = unpacked.erase(it);
        else
            ++it;
    }
    return &unpacked.front();
}
}  // namespace

void PackPictureSource::Use(const PicturePack* p, std::string contentDir) {
    pack = p;
    // The same key may mean another picture in a new pack.
    unpacked.clear();
    contentPrefix = std::move(contentDir);
    // With the slash, "data" cuts "data/a.svg" to "a.svg" but leaves "database/a.svg" whole.
    if (!contentPrefix.empty() && contentPrefix.back() != '/')
        contentPrefix += '/';
}

namespace PictureSource {

struct Handle {
    std::string key;
};

// The browser build has one thread.
const bool kThreadSafe = false;

Handle* Open(const Picture& picture) {
    std::string key = picture.path;
    if (key.compare(0, contentPrefix.size(), contentPrefix) == 0)
        key.erase(0, contentPrefix.size());
    if (!pack || !pack->Has(key)) {
        Log::Write("Picture could not be read: " + picture.path + ": not in the picture pack");
        return nullptr;
    }
    return new Handle{key};
}

bool Draw(Handle* handle, const Picture&, int w, int h, bool mirrored, std::vector<std::uint32_t>& pixels) {
    if (!handle || !pack || w <= 0 || h <= 0)
        return false;
    const Unpacked* source = Unpack(handle->key);
    if (!source)
        return false;
    PicturePack::Resample(source->pixels, source->width, source->height, w, h, mirrored, pixels);
    return true;
}

void Release(Handle* handle) {
    delete handle;
}

}  // namespace PictureSource
}  // namespace dh
