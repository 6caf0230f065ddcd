#pragma once
// Bytes from the operating system's random source, for secrets: the kernel's on Linux, the
// browser's crypto.getRandomValues in the web build. Never the game's seeded generator (Random),
// whose draws anyone with the seed can repeat.
#include <cstddef>
#include <string>

namespace dh::SystemRandom {

// Fills size bytes; false when the system gives none (the caller must then go without).
bool Fill(void* out, std::size_t size);

// bytes random bytes as 2 × bytes lowercase hexadecimal digits; "" when the system gives none.
std::string Hex(std::size_t bytes);

}  // namespace dh::SystemRandom
