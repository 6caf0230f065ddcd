// PngFile for the build without cairo: a plain PNG (8-bit RGBA, no filtering) deflated by zlib.
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/PngFile.h"

namespace dh {

namespace {

// PNG stores its numbers high byte first: 300 becomes 0, 0, 1, 44.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, so `start` is taken after the length is written. `type` must have four
// characters.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    Put32(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Put32(out, std::uint32_t(crc));
}

}  // namespace

// Expects 0xAARRGGBB pixels row by row; any beyond width × height are ignored. False for an empty
// size, too few pixels, or a failure to deflate, open or write.
bool PngFile::Save(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height))
        return false;
    std::vector<unsigned char> raw;
    raw.reserve((std::size_t(width) * 4 + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Each PNG row is led by a filter byte, 0 for none, which is why the reserve above adds 1
        // to every row.
        raw.push_back(0);
        const std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
            raw.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, std::uint32_t(width));
    Put32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);
    // The whole picture goes into one IDAT chunk, between the header and the empty IEND that PNG
    // requires last.
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    // Closes the file on return; if fopen fails the pointer is null and the result is false.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    return file && std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

}  // namespace dh
