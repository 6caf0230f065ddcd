#pragma once
// A sound, held as mono float samples. The game makes its clips from synthesis recipes; a clip
// is shared by every source that plays it.
#include <string>
#include <vector>

namespace dh {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    double Duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

}  // namespace dh
