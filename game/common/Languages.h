#pragma once
// The game's languages are the language files of its content, "lan_<code>" each: a language is
// added by dropping in its file. The rules every part of the game shares live here once: which
// language shows while none is chosen, which one a first start picks for the device, and which
// one the leaderboard server is pinged for.
#include <string>
#include <vector>

namespace dh {

class TextFiles;

class Languages {
public:
    static constexpr const char* kFilePrefix = "lan_";
    // Shown while no language is stored, and picked on a first start for a device whose own
    // language the game has no file for.
    static constexpr const char* kDefault = "ru";
    // Picked on a first start for a device that names no language at all (the plain C locale of
    // many Linux machines): nothing says its player reads the default language.
    static constexpr const char* kWithoutDeviceLanguage = "en";

    // The codes of the content's language files, sorted; the order of the menu's buttons.
    static std::vector<std::string> Codes(const TextFiles& files);
    // The code of a language file's name: every "lan_" taken out ("lan_lan_en" gives "en").
    static std::string CodeOf(std::string fileName);
    // The first start's choice for a device language as DeviceLanguage names it ("English",
    // "None", ...): the device's own language when there is a file for it, kWithoutDeviceLanguage
    // for a device without one, otherwise kDefault.
    static std::string ForDevice(const std::string& deviceLanguage, const std::vector<std::string>& codes);
    // The stored language, or kDefault while none is stored.
    static std::string Active();
    // The game pings the leaderboard server at the end of a battle only in this language.
    static bool PingsTheServer(const std::string& code) { return code == "ru"; }
};

}  // namespace dh
