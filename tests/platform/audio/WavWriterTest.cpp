/*
 * Writes a four-sample clip to a scratch folder, reads the file back as bytes and checks header
 * fields at their fixed offsets and the conversion of the samples. Le32 and Le16 assemble
 * little-endian numbers by hand, so the checks do not depend on the machine's byte order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/WavWriter.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

// The top byte is made unsigned before its shift by 24, since as an int it could reach the sign
// bit.
std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::int16_t Le16(const std::vector<unsigned char>& b, std::size_t at) {
    return std::int16_t(b[at] | (b[at + 1] << 8));
}

TEST(WavWriterTest, WritesSixteenBitMonoThatPlayersRead) {
    test::ScratchDir dir;
    AudioClip clip;
    clip.name = "c";
    clip.sampleRate = 22050;
    clip.samples = {0.0f, 0.5f, -1.0f, 2.0f};
    ASSERT_TRUE(WavWriter::Write(clip, dir / "c.wav"));
    std::ifstream in(dir / "c.wav", std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the first eight bytes of the file: 52 - 8 = 44.
    EXPECT_EQ(Le32(b, 4), 36u + 8u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le16(b, 22), 1) << "mono";
    EXPECT_EQ(Le32(b, 24), 22050u);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(Le32(b, 40), 8u);
    EXPECT_EQ(Le16(b, 44), 0);
    // Full scale is 32767 both ways: 0.5 gives 16383.5, rounded up, and -1 gives -32767, not
    // -32768.
    EXPECT_EQ(Le16(b, 46), 16384);
    EXPECT_EQ(Le16(b, 48), -32767);
    EXPECT_EQ(Le16(b, 50), 32767) << "out-of-range samples are limited, not wrapped";
    // The folder does not exist, and Write reports that by returning false.
    EXPECT_FALSE(WavWriter::Write(clip, dir / "missing" / "c.wav"));
}

}  // namespace
}  // namespace dh
