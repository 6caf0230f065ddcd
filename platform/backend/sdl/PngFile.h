#pragma once
// Writes pixels to a PNG file through cairo (which librsvg already brings along).
#include <cstdint>
#include <string>
#include <vector>

namespace dh {

class PngFile {
public:
    // `pixels` are opaque 0xAARRGGBB rows of `width`; the alpha byte is written as given.
    static bool Save(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height);
};

}  // namespace dh
