/*
 * Writes a clip as a 44-byte RIFF header followed by its samples as 16-bit integers, assembling
 * numbers low byte first so the file does not depend on the machine's byte order.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace dh {

namespace {
void Put32(std::ofstream& out, std::uint32_t v) {
    char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(b, 4);
}
void Put16(std::ofstream& out, std::uint16_t v) {
    char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
}
}  // namespace

bool WavWriter::Write(const AudioClip& clip, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    if (!out)
        return false;
    const std::uint32_t bytes = std::uint32_t(clip.samples.size() * 2);
    out.write("RIFF", 4);
    // Counts what follows this field: 100 samples make 200 data bytes and a value of 236.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, std::uint32_t(clip.sampleRate));
    Put32(out, std::uint32_t(clip.sampleRate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (float s : clip.samples) {
        // Clamping before scaling makes a sample of 1.5 come out as 32767 instead of wrapping to a
        // negative value.
        Put16(out, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    }
    return bool(out);
}

}  // namespace dh
