#pragma once
// Where a picture's pixels come from. The desktop build draws the SVG files with librsvg; a build
// without librsvg (the browser) links another source that scales rasters made ahead of time.
#include <cstdint>
#include <vector>

namespace dh {

struct Picture;

namespace PictureSource {

struct Handle;
// Whether Draw may run for different handles at once on several threads.
extern const bool kThreadSafe;
// The source of a picture's file; nullptr (with a log line) when it cannot be read.
Handle* Open(const Picture& picture);
// Straight-alpha 0xAARRGGBB pixels of the picture stretched to w × h, optionally mirrored left to
// right (a mirrored raster copies faster than a mirrored draw).
bool Draw(Handle* handle, const Picture& picture, int w, int h, bool mirrored,
          std::vector<std::uint32_t>& pixels);
void Release(Handle* handle);

}  // namespace PictureSource
}  // namespace dh
