#pragma once
// A picture pack: the game's SVG pictures rasterised ahead of time, for a build that has no SVG
// renderer. Each picture is kept once, at the largest size a screen draws it, as filtered and
// deflated rows (as in PNG); the build scales it to the size drawn, as the SVG renderer would.
//
// File: "DHPK", u32 version, u32 count, then per picture: u16 key length, key (the picture's
// path relative to the content folder, '/'-separated), u32 width, u32 height, u32 data length,
// data. Numbers are little-endian.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

class PicturePack {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Appends a picture of straight-alpha 0xAARRGGBB pixels to a pack being written.
    static void Append(std::vector<std::uint8_t>& out, const std::string& key, int width, int height,
                       const std::vector<std::uint32_t>& pixels);
    // The header of a pack of `count` pictures.
    static std::vector<std::uint8_t> Header(std::uint32_t count);

    // Reads a pack's index; false when the bytes are not a pack of this version.
    bool Load(std::vector<std::uint8_t> bytes);
    // The same from a file, of which only the index is read now (pictures are read when unpacked).
    bool LoadFile(const std::string& path);
    bool Has(std::string_view key) const { return index_.count(std::string(key)) > 0; }
    std::size_t Size() const { return index_.size(); }
    // The picture's pixels at the size it was packed; false when absent or damaged.
    bool Decode(std::string_view key, std::vector<std::uint32_t>& pixels, int& width, int& height) const;

    // Scales straight-alpha pixels to w × h with a tent filter (averaging when shrinking),
    // mirrored left to right when asked.
    static void Resample(const std::vector<std::uint32_t>& src, int sw, int sh, int w, int h, bool mirrored,
                         std::vector<std::uint32_t>& out);

private:
    struct Item {
        std::size_t offset, length;
        int width, height;
    };
    std::vector<std::uint8_t> bytes_;  // the whole pack, or empty when it is read from path_
    std::string path_;
    std::map<std::string, Item, std::less<>> index_;
};

}  // namespace dh
