#pragma once
// Measurements of rendered clips for the audio tests: how loud, how long, which pitches.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace dh::test {

inline float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = ~std::size_t(0)) {
    float peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

inline double Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = ~std::size_t(0)) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i, ++n)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The mean of the samples: a DC offset, which shifts the speaker's rest and eats headroom.
inline double Mean(const std::vector<float>& s, std::size_t from = 0, std::size_t to = ~std::size_t(0)) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i, ++n)
        sum += s[i];
    return n ? sum / double(n) : 0.0;
}

// Sign changes per second between two sample indices: twice the frequency of a pure tone.
inline double CrossingsPerSecond(const std::vector<float>& s, int rate, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < std::min(to, s.size()); ++i) {
        if ((s[i - 1] < 0) != (s[i] < 0))
            ++crossings;
    }
    return crossings * double(rate) / double(to - from);
}

// Strength of one frequency in a stretch of samples (Goertzel), normalised by the stretch length.
inline double ToneLevel(const std::vector<float>& s, int rate, double hz, std::size_t from, std::size_t to) {
    const double w = 2.0 * M_PI * hz / rate;
    const double k = 2.0 * std::cos(w);
    double a = 0, b = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    double power = a * a + b * b - k * a * b;
    return std::sqrt(std::max(power, 0.0)) / double(to - from);
}

// Roughness: RMS of the sample-to-sample change, high for bright sounds and low for dull ones.
inline double Roughness(const std::vector<float>& s) {
    double sum = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    return s.size() > 1 ? std::sqrt(sum / double(s.size() - 1)) : 0.0;
}

}  // namespace dh::test
