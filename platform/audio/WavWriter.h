#pragma once
// Writes a clip as a 16-bit mono WAV file, for listening to rendered recipes outside the game.
#include <filesystem>

#include "platform/audio/AudioClip.h"

namespace dh {

class WavWriter {
public:
    // False when the file cannot be written.
    static bool Write(const AudioClip& clip, const std::filesystem::path& file);
};

}  // namespace dh
