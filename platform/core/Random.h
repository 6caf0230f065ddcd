#pragma once
// The game's one random generator. Its draws are implemented here rather than through the
// standard distributions so that a seed gives the same game on every standard library.
#include <cstdint>
#include <random>

#include "platform/core/Vec.h"

namespace dh {

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 5489u) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    // Lower bound inclusive, upper exclusive; equal (or reversed) bounds give the lower bound.
    int Range(int minInclusive, int maxExclusive);
    // Both ends inclusive.
    float Range(float minInclusive, float maxInclusive);
    // A point inside the sphere of radius 1.
    Vec3 InsideUnitSphere();
    // 64 raw bits of the generator (a seed for a generator of its own, say).
    std::uint64_t Next64();

private:
    std::mt19937_64 engine_;
};

// Static access to the running game's generator.
class Random {
public:
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static Vec3 InsideUnitSphere();
};

}  // namespace dh
