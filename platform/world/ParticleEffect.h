#pragma once
// A burst of small sprites thrown out from the object's position: each flies at a speed and
// angle drawn within the authored ranges, falls with gravity, and shrinks and fades from the
// start to the end colour over its lifetime. A burst keeps only where and when it was thrown and
// one draw of the game's generator taken at Play(): each particle is worked out from those when
// it is drawn, so a seeded game shows the same bursts and a battle nobody watches pays nothing
// per frame for them. Particles live in world units in the world; the effect's object stays until
// its owner destroys it.
#include <cstdint>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/Vec.h"

namespace dh {

struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float spin = 0;  // degrees per second
    float rotation = 0;
};

class ParticleEffect : public Component {
public:
    const Picture* sprite = nullptr;  // nullptr: a soft round dot
    int count = 24;
    Color startColor{1, 0.85f, 0.3f, 1};
    Color endColor{1, 0.3f, 0.1f, 0};
    float speedMin = 1.5f;
    float speedMax = 4;
    float gravity = 6;        // units per second², downwards
    float lifetime = 0.8f;    // seconds; each particle lives 80–100 % of it
    float startSize = 0.25f;  // units
    float endSize = 0.05f;
    float direction = 90;  // degrees counter-clockwise from +x: 90 is up
    float spread = 360;    // degrees around the direction
    bool playOnStart = true;
    int sortingOrder = 100;

    // Throws a new burst (earlier particles keep flying).
    void Play();
    // Ages every particle thrown so far by `seconds` beyond the game clock (stills and tests).
    void Step(float seconds);
    bool IsAlive() const;
    // The live particles as they are at this moment of game time.
    std::vector<Particle> Particles() const;
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void Start() override;

private:
    struct Burst {
        Vec2 origin;
        double born = 0;  // game time
        std::uint64_t seed = 0;
        int count = 0;
    };
    std::vector<Burst> bursts_;
};

}  // namespace dh
