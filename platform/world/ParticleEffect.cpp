/*
 * Computes particles from elapsed time instead of moving them frame by frame. Play stores a burst,
 * Step shifts its birth time, and Particles rebuilds the live particles from the burst's seed, so
 * two calls at the same moment give the same result. ColorOf and SizeOf then blend by the share of
 * its life a particle has used.
 */
#include "platform/world/ParticleEffect.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace dh {

namespace {

// Small, fast and well mixed: each particle's draws come from its own short stream.
struct ParticleDraws {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Both ends inclusive.
    float Range(float lo, float hi) {
        // Takes the top 24 bits, which a float holds exactly, and divides by 2^24 − 1, so that
        // unit can be exactly 0 or 1.
        float unit = float(Next() >> 40) / float((1u << 24) - 1);
        return lo + (hi - lo) * unit;
    }
};

double GameNow() {
    // With no Runtime the clock stands at 0, and bursts age only through Step.
    return Runtime::CurrentOrNull() ? Time::Now() : 0.0;
}

}  // namespace

void ParticleEffect::Play() {
    const double now = GameNow();
    const float longest = std::max(0.01f, lifetime);
    // Finished bursts are removed only here, which keeps repeated plays from growing the list
    // without end.
    std::erase_if(bursts_, [&](const Burst& b) { return now - b.born >= longest; });
    Burst burst;
    burst.seed = std::uint64_t(Random::Range(0, INT_MAX));
    Vec3 origin = ObjectPtr() ? GetObject().WorldPosition() : Vec3{};
    burst.origin = {origin.x, origin.y};
    burst.born = now;
    burst.count = std::max(0, count);
    bursts_.push_back(burst);
}

void ParticleEffect::Step(float seconds) {
    if (seconds <= 0)
        return;
    // Moving the birth back makes the burst older: born at 10 and stepped by 0.5, it counts as
    // born at 9.5.
    for (Burst& b : bursts_)
        b.born -= seconds;
}

bool ParticleEffect::IsAlive() const {
    const double now = GameNow();
    // Uses the longest life a particle can draw, so this may stay true briefly after the last one
    // has gone.
    const float longest = std::max(0.01f, lifetime);
    return std::any_of(bursts_.begin(), bursts_.end(),
                       [&](const Burst& b) { return b.count > 0 && now - b.born < longest; });
}

std::vector<Particle> ParticleEffect::Particles() const {
    const double now = GameNow();
    const float lo = std::min(speedMin, speedMax), hi = std::max(speedMin, speedMax);
    std::vector<Particle> out;
    for (const Burst& b : bursts_) {
        const float age = float(now - b.born);
        for (int i = 0; i < b.count; ++i) {
            // Seed and index together give each particle its own stream, so skipping a dead one
            // leaves the others unchanged.
            ParticleDraws draws{b.seed * 0x100000001B3ull + std::uint64_t(i) * 0xD1B54A32D192ED03ull};
            Particle p;
            // The order of the draws (angle, speed, life, spin, turn) is part of the result:
            // swapping them changes how a given seed looks.
            float angle =
                (direction + draws.Range(-spread * 0.5f, spread * 0.5f)) * 3.14159265358979f / 180.0f;
            float speed = draws.Range(lo, hi);
            p.lifetime = std::max(0.01f, lifetime * draws.Range(0.8f, 1.0f));
            p.spin = draws.Range(-180.0f, 180.0f);
            float turn = draws.Range(0.0f, 360.0f);
            if (age >= p.lifetime)
                continue;
            p.age = age;
            Vec2 thrown{std::cos(angle) * speed, std::sin(angle) * speed};
            p.velocity = {thrown.x, thrown.y - gravity * age};
            // Thrown straight up at 3 with gravity 6, a particle at age 0.5 is 1.5 − 0.75 = 0.75
            // units up, with its velocity just reaching 0.
            p.position = {b.origin.x + thrown.x * age,
                          b.origin.y + thrown.y * age - 0.5f * gravity * age * age};
            p.rotation = turn + p.spin * age;
            out.push_back(p);
        }
    }
    return out;
}

Color ParticleEffect::ColorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
}

float ParticleEffect::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * t;
}

void ParticleEffect::Start() {
    if (playOnStart)
        Play();
}

}  // namespace dh
