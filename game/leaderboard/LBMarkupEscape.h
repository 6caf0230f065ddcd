#pragma once
// Makes text that comes from outside (a server's answer) safe to place inside one of our texts
// that carries colour markup: a word joiner, which draws as nothing, goes after every "<", so no
// tag can form from it and the text shows exactly as it came. Widgets that show nothing but
// outside text switch markup off instead.
#include <string>
#include <string_view>

namespace dh {

class LBMarkupEscape {
public:
    // U+2060 WORD JOINER in UTF-8.
    static constexpr const char* Joiner = "\xE2\x81\xA0";

    static std::string Escape(std::string_view text);
};

}  // namespace dh
