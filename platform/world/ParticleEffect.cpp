#include "platform/world/ParticleEffect.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace dh {

void ParticleEffect::Play() {
    RandomGenerator local(std::uint64_t(Random::Range(0, INT_MAX)));
    Vec3 origin = ObjectPtr() ? GetObject().WorldPosition() : Vec3{};
    int n = std::max(0, count);
    particles_.reserve(particles_.size() + std::size_t(n));
    for (int i = 0; i < n; ++i) {
        Particle p;
        float angle = (direction + local.Range(-spread * 0.5f, spread * 0.5f)) * 3.14159265358979f / 180.0f;
        float speed = local.Range(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
        p.position = {origin.x, origin.y};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.lifetime = std::max(0.01f, lifetime * local.Range(0.8f, 1.0f));
        p.spin = local.Range(-180.0f, 180.0f);
        p.rotation = local.Range(0.0f, 360.0f);
        particles_.push_back(p);
    }
}

void ParticleEffect::Step(float seconds) {
    if (seconds <= 0)
        return;
    for (Particle& p : particles_) {
        p.velocity.y -= gravity * seconds;
        p.position = p.position + p.velocity * seconds;
        p.rotation += p.spin * seconds;
        p.age += seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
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

void ParticleEffect::Update() {
    Step(Time::DeltaTime());
}

}  // namespace dh
