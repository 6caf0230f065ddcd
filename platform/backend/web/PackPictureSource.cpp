#include "platform/backend/web/PackPictureSource.h"

#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/backend/web/PicturePack.h"
#include "platform/core/Log.h"

namespace dh {

namespace {
const PicturePack* pack = nullptr;
std::string contentPrefix;
}  // namespace

void PackPictureSource::Use(const PicturePack* p, std::string contentDir) {
    pack = p;
    contentPrefix = std::move(contentDir);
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
    std::vector<std::uint32_t> packed;
    int pw = 0, ph = 0;
    if (!pack->Decode(handle->key, packed, pw, ph))
        return false;
    PicturePack::Resample(packed, pw, ph, w, h, mirrored, pixels);
    return true;
}

void Release(Handle* handle) {
    delete handle;
}

}  // namespace PictureSource
}  // namespace dh
