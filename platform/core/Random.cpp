#include "platform/core/Random.h"

#include <cmath>

#include "platform/core/Runtime.h"

namespace dh {

std::uint64_t RandomGenerator::Next64() {
    return engine_();
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - std::int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do {
        r = Next64();
    } while (r >= limit);
    return int(std::int64_t(minInclusive) + std::int64_t(r % span));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    // 2^24 + 1 evenly spaced steps, both ends included.
    constexpr std::uint64_t steps = 1u << 24;
    // Scaled by a multiply rather than a division: one step in 0 .. steps from one draw.
    std::uint64_t k = std::uint64_t((unsigned __int128)Next64() * (steps + 1) >> 64);
    double t = double(k) / double(steps);
    return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * t);
}

Vec3 RandomGenerator::InsideUnitSphere() {
    // One draw a try: three 21-bit coordinates, each one of 2^21 evenly spaced values from -1 to 1.
    constexpr std::uint64_t mask = (1u << 21) - 1;
    constexpr float step = 2.0f / float(mask);
    for (;;) {
        std::uint64_t r = Next64();
        Vec3 p{float(r & mask) * step - 1.0f, float((r >> 21) & mask) * step - 1.0f,
               float((r >> 42) & mask) * step - 1.0f};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f)
            return p;
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    return Runtime::Current().Rng().Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return Runtime::Current().Rng().Range(minInclusive, maxInclusive);
}
Vec3 Random::InsideUnitSphere() {
    return Runtime::Current().Rng().InsideUnitSphere();
}

}  // namespace dh
