#include "platform/system/SystemRandom.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace dh::SystemRandom {

bool Fill(void* out, std::size_t size) {
    // getentropy gives at most 256 bytes a call and blocks only until the kernel's pool is first
    // seeded, never afterwards.
    constexpr std::size_t kMaxCall = 256;
    auto* bytes = static_cast<unsigned char*>(out);
    for (std::size_t done = 0; done < size;) {
        std::size_t part = std::min(kMaxCall, size - done);
        if (::getentropy(bytes + done, part) != 0)
            return false;
        done += part;
    }
    return true;
}

std::string Hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (!Fill(raw.data(), raw.size()))
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    for (unsigned char b : raw) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    std::fill(raw.begin(), raw.end(), 0);
    return text;
}

}  // namespace dh::SystemRandom
