#pragma once
// Where a picture's pixels come from. The desktop build draws the SVG files with librsvg; the
// browser build has the page's own SVG renderer draw them.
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
// Whether a Draw that failed failed only because the source is still being read (a browser
// loads its pictures while the game starts): the raster is asked for again in a later frame.
bool StillReading(Handle* handle);

}  // namespace PictureSource
}  // namespace dh
