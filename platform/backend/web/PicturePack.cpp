/*
 * Writes and reads packs of compressed pictures and scales the pixels they yield. A writer starts
 * with Header and adds one Append per picture; the loaders walk the same records and note in
 * index_ where each picture's data lies, without unpacking it. Decode then takes the bytes from
 * bytes_ or from the file at path_, inflates them and undoes the row filters that Filter chose, so
 * those two must change together. Resample stands apart: it takes plain pixels and shares no state
 * with a pack.
 */
#include "platform/backend/web/PicturePack.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace dh {

namespace {

// Low byte first, to match Get32: 300 is stored as 44, 1, 0, 0.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Rows as RGBA bytes, each led by its filter: 0 none, 1 left neighbour, 2 row above (PNG's).
std::vector<std::uint8_t> Filter(const std::vector<std::uint32_t>& pixels, int w, int h) {
    std::size_t stride = std::size_t(w) * 4;
    std::vector<std::uint8_t> raw(stride * std::size_t(h));
    // Fixes the byte order as R, G, B, A whatever the machine's own order; Decode relies on it.
    // The loop runs over pixels while raw is sized from w and h, so the caller must pass exactly w
    // × h pixels.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t p = pixels[i];
        raw[i * 4 + 0] = std::uint8_t(p >> 16);
        raw[i * 4 + 1] = std::uint8_t(p >> 8);
        raw[i * 4 + 2] = std::uint8_t(p);
        raw[i * 4 + 3] = std::uint8_t(p >> 24);
    }
    std::vector<std::uint8_t> out;
    out.reserve((stride + 1) * std::size_t(h));
    std::vector<std::uint8_t> trial[3];
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = raw.data() + stride * std::size_t(y);
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        long best = -1;
        int bestFilter = 0;
        // Tries each filter on the row and keeps the one with the smallest sum of residues, a
        // cheap guess at what deflates best.
        for (int f = 0; f < 3; ++f) {
            trial[f].resize(stride);
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                std::uint8_t prev = f == 1 ? (i >= 4 ? row[i - 4] : 0) : f == 2 ? (up ? up[i] : 0) : 0;
                std::uint8_t v = std::uint8_t(row[i] - prev);
                trial[f][i] = v;
                // A residue counts by its distance from zero modulo 256: 10 after a neighbour of
                // 12 gives 254, which costs 2.
                cost += v < 128 ? v : 256 - v;
            }
            // The strict comparison keeps the lower filter on a tie, so the top row, where filter
            // 2 has nothing above it and equals filter 0, is not stored with filter 2.
            if (best < 0 || cost < best)
                best = cost, bestFilter = f;
        }
        out.push_back(std::uint8_t(bestFilter));
        out.insert(out.end(), trial[bestFilter].begin(), trial[bestFilter].end());
    }
    return out;
}

}  // namespace

// Both loaders expect `count` records, so it must match the number of Append calls that follow.
std::vector<std::uint8_t> PicturePack::Header(std::uint32_t count) {
    std::vector<std::uint8_t> out = {'D', 'H', 'P', 'K'};
    Put32(out, kVersion);
    Put32(out, count);
    return out;
}

void PicturePack::Append(std::vector<std::uint8_t>& out, const std::string& key, int width, int height,
                         const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> filtered = Filter(pixels, width, height);
    // compressBound gives the worst case for this input. compress2 takes packedSize as the room it
    // has and overwrites it with the bytes it used, to which packed is then cut.
    uLongf packedSize = compressBound(uLong(filtered.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), 9);
    packed.resize(packedSize);
    // The key length takes two bytes, low first, so a key may be at most 65535 bytes long.
    out.push_back(std::uint8_t(key.size()));
    out.push_back(std::uint8_t(key.size() >> 8));
    out.insert(out.end(), key.begin(), key.end());
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));
    Put32(out, std::uint32_t(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

bool PicturePack::LoadFile(const std::string& path) {
    // Only the index is read: each picture's bytes are read from the file when it is unpacked,
    // so the pack never sits in memory whole.
    index_.clear();
    bytes_.clear();
    path_.clear();
    // Opened at the end so that tellg gives the file's size, which bounds the data lengths below.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::size_t n = std::size_t(in.tellg());
    in.seekg(0);
    std::uint8_t head[12];
    if (n < 12 || !in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "DHPK", 4) != 0 ||
        Get32(&head[4]) != kVersion)
        return false;
    std::uint32_t count = Get32(&head[8]);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t length[2];
        if (!in.read(reinterpret_cast<char*>(length), 2))
            return false;
        std::size_t keyLength = std::size_t(length[0]) | std::size_t(length[1]) << 8;
        std::string key(keyLength, '\0');
        std::uint8_t sizes[12];
        if (!in.read(key.data(), std::streamsize(keyLength)) || !in.read(reinterpret_cast<char*>(sizes), 12))
            return false;
        // `at` follows the file position: with a 5-byte key the first picture's data starts at 12
        // + 2 + 5 + 12 = 31. The reads above have succeeded, so `at` is at most n and n - at
        // cannot wrap.
        at += 2 + keyLength + 12;
        Item item{};
        item.width = int(Get32(&sizes[0]));
        item.height = int(Get32(&sizes[4]));
        item.length = Get32(&sizes[8]);
        // A stored size of 2^31 or more turns negative in the cast and fails here too. The 16384
        // cap keeps Decode's buffer within 65537 × 16384 bytes, which still fits a 32-bit size_t.
        if (item.length > n - at || item.width <= 0 || item.height <= 0 || item.width > 16384 ||
            item.height > 16384)
            return false;
        item.offset = at;
        at += item.length;
        in.seekg(std::streamoff(at));
        // When a key occurs twice, the later record replaces the earlier one.
        index_[key] = item;
    }
    path_ = path;
    return true;
}

// Takes over the buffer and walks it by offset. Item offsets point into bytes_, and a non-empty
// bytes_ is what tells Decode to read from memory rather than from path_.
bool PicturePack::Load(std::vector<std::uint8_t> bytes) {
    index_.clear();
    path_.clear();
    bytes_ = std::move(bytes);
    const std::size_t n = bytes_.size();
    if (n < 12 || std::memcmp(bytes_.data(), "DHPK", 4) != 0 || Get32(&bytes_[4]) != kVersion)
        return false;
    std::uint32_t count = Get32(&bytes_[8]);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 2 > n)
            return false;
        std::size_t keyLength = std::size_t(bytes_[at]) | std::size_t(bytes_[at + 1]) << 8;
        at += 2;
        // Covers the key and the three numbers after it at once, so the reads below need no checks
        // of their own.
        if (at + keyLength + 12 > n)
            return false;
        std::string key(reinterpret_cast<const char*>(&bytes_[at]), keyLength);
        at += keyLength;
        Item item{};
        item.width = int(Get32(&bytes_[at]));
        item.height = int(Get32(&bytes_[at + 4]));
        item.length = Get32(&bytes_[at + 8]);
        at += 12;
        if (item.length > n - at || item.width <= 0 || item.height <= 0 || item.width > 16384 ||
            item.height > 16384)
            return false;
        item.offset = at;
        at += item.length;
        index_[key] = item;
    }
    return true;
}

// Gives false for an unknown key, a failed read, data that does not inflate to the expected size,
// or an unknown filter. width and height are written only on success, while pixels may already
// have been overwritten.
bool PicturePack::Decode(std::string_view key, std::vector<std::uint32_t>& pixels, int& width,
                         int& height) const {
    auto it = index_.find(key);
    if (it == index_.end())
        return false;
    const Item& item = it->second;
    std::vector<std::uint8_t> fromFile;
    const std::uint8_t* data = bytes_.empty() ? nullptr : &bytes_[item.offset];
    // The file is opened afresh on each call, so it must stay in place and unchanged after
    // LoadFile.
    if (!data) {
        std::ifstream in(path_, std::ios::binary);
        fromFile.resize(item.length);
        if (!in || !in.seekg(std::streamoff(item.offset)) ||
            !in.read(reinterpret_cast<char*>(fromFile.data()), std::streamsize(item.length)))
            return false;
        data = fromFile.data();
    }
    std::size_t stride = std::size_t(item.width) * 4;
    std::vector<std::uint8_t> filtered((stride + 1) * std::size_t(item.height));
    uLongf size = uLongf(filtered.size());
    // The inflated size must be exact: a 3 × 2 picture needs (12 + 1) × 2 = 26 bytes.
    if (uncompress(filtered.data(), &size, data, uLong(item.length)) != Z_OK || size != filtered.size())
        return false;
    pixels.assign(std::size_t(item.width) * std::size_t(item.height), 0);
    // prev starts as zeros, so filter 2 on a top row adds nothing, just as Filter takes nothing
    // away there.
    std::vector<std::uint8_t> prev(stride, 0), row(stride);
    for (int y = 0; y < item.height; ++y) {
        const std::uint8_t* in = filtered.data() + (stride + 1) * std::size_t(y);
        std::uint8_t filter = in[0];
        if (filter > 2)
            return false;
        for (std::size_t i = 0; i < stride; ++i) {
            // Filter 1 reads row[i - 4], already restored in this pass, so bytes must be rebuilt
            // left to right. The sum wraps at 256: 254 + 12 gives back 10.
            std::uint8_t base = filter == 1 ? (i >= 4 ? row[i - 4] : 0) : filter == 2 ? prev[i] : 0;
            row[i] = std::uint8_t(in[1 + i] + base);
        }
        std::uint32_t* out = pixels.data() + std::size_t(item.width) * std::size_t(y);
        for (int x = 0; x < item.width; ++x) {
            const std::uint8_t* p = &row[std::size_t(x) * 4];
            out[x] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
        // The finished row becomes the row above for the next pass; the old buffer is then
        // overwritten in full.
        prev.swap(row);
    }
    width = item.width;
    height = item.height;
    return true;
}

namespace {

struct Tap {
    int first;                   // first source index
    std::vector<float> weights;  // one per source index from `first`
};

// Tent-filter taps of every destination index; the filter widens with the shrink factor so that
// every source pixel counts.
std::vector<Tap> Taps(int src, int dst) {
    std::vector<Tap> taps(static_cast<std::size_t>(dst));
    double scale = double(src) / double(dst);
    double radius = std::max(1.0, scale);
    for (int j = 0; j < dst; ++j) {
        // Maps pixel centres, not corners. Shrinking 4 to 2 gives scale 2 and radius 2; index 0
        // has its centre at 0.5 and takes sources 0 to 2 with weights 0.75, 0.75 and 0.25, later
        // divided by their sum, 1.75.
        double centre = (j + 0.5) * scale - 0.5;
        // The + 1 here and the - 1 below leave out indices at exactly the radius, where the tent
        // is zero.
        int lo = std::max(0, int(std::floor(centre - radius)) + 1);
        int hi = std::min(src - 1, int(std::ceil(centre + radius)) - 1);
        if (hi < lo)
            lo = hi = std::clamp(int(std::lround(centre)), 0, src - 1);
        Tap& t = taps[std::size_t(j)];
        t.first = lo;
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            double w = std::max(0.0, 1.0 - std::abs(i - centre) / radius);
            t.weights.push_back(float(w));
            sum += w;
        }
        if (sum <= 0) {
            t.weights.assign(t.weights.size(), 0.0f);
            t.weights[0] = 1.0f;
        } else {
            // Normalising keeps brightness even at the borders, where part of the tent falls
            // outside the source: growing 2 to 4, index 0 has a lone weight of 0.75, which becomes
            // 1.
            for (float& w : t.weights)
                w = float(w / sum);
        }
    }
    return taps;
}

}  // namespace

// Works in two passes, across and then down; the first is run only for source rows that the second
// asks for.
void PicturePack::Resample(const std::vector<std::uint32_t>& src, int sw, int sh, int w, int h, bool mirrored,
                           std::vector<std::uint32_t>& out) {
    out.assign(std::size_t(w) * std::size_t(h), 0);
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0)
        return;
    std::vector<Tap> across = Taps(sw, w), down = Taps(sh, h);
    // Rows scaled across, premultiplied, kept while later destination rows still need them.
    struct Row {
        int y = -1;
        std::vector<float> rgba;
    };
    std::size_t ringSize = 1;
    for (const Tap& t : down)
        ringSize = std::max(ringSize, t.weights.size());
    // A destination row needs at most ringSize consecutive source rows, so they fall in different
    // slots and none pushes out another while they are being summed.
    std::vector<Row> ring(ringSize + 1);
    auto scaledRow = [&](int y) -> const std::vector<float>& {
        Row& r = ring[std::size_t(y) % ring.size()];
        if (r.y == y)
            return r.rgba;
        r.y = y;
        r.rgba.assign(std::size_t(w) * 4, 0.0f);
        const std::uint32_t* in = src.data() + std::size_t(y) * std::size_t(sw);
        for (int x = 0; x < w; ++x) {
            const Tap& t = across[std::size_t(x)];
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                std::uint32_t p = in[t.first + int(k)];
                // Colours are weighted by alpha, so a transparent pixel's colour does not bleed
                // in. Opaque red and a clear pixel at half weight each give alpha 127.5 and red
                // 32512.5, which divides back to 255 below.
                float a = float(p >> 24) * t.weights[k];
                acc[0] += float((p >> 16) & 0xFF) * a;
                acc[1] += float((p >> 8) & 0xFF) * a;
                acc[2] += float(p & 0xFF) * a;
                acc[3] += a;
            }
            std::memcpy(&r.rgba[std::size_t(x) * 4], acc, sizeof acc);
        }
        return r.rgba;
    };
    std::vector<float> acc(std::size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const Tap& t = down[std::size_t(y)];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const std::vector<float>& row = scaledRow(t.first + int(k));
            float wgt = t.weights[k];
            for (std::size_t i = 0; i < acc.size(); ++i)
                acc[i] += row[i] * wgt;
        }
        std::uint32_t* dst = out.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const float* p = &acc[std::size_t(x) * 4];
            float a = p[3];
            // Such an alpha would round to 0; the pixel keeps the 0 set at the start, and the
            // division below never meets a zero.
            if (a < 0.5f)
                continue;
            auto channel = [a](float v) { return std::uint32_t(std::clamp(v / a + 0.5f, 0.0f, 255.0f)); };
            std::uint32_t alpha = std::uint32_t(std::clamp(a + 0.5f, 0.0f, 255.0f));
            dst[mirrored ? w - 1 - x : x] =
                alpha << 24 | channel(p[0]) << 16 | channel(p[1]) << 8 | channel(p[2]);
        }
    }
}

}  // namespace dh
