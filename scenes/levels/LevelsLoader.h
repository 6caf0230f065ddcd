#pragma once
// Reads the levels of the map from content/levels.json and checks what the map, the pre-battle
// screen and the battle rely on: every character named resolves to an ordinary character, every
// ordinary character stands on exactly one level, each level has enough characters and
// backgrounds for the level window, its pictures exist, previous levels are known and the map
// can be opened from a default level. A bad entry is reported as "file:line: message" (also to
// the log); what is bad is left out and the rest stays usable.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/content/CharacterDefinition.h"
#include "scenes/levels/LevelDefinition.h"

namespace dh {

class PictureLibrary;

class LevelsLoader {
public:
    // What the screens can show of a level, and so what a level may have: the map card's row of
    // character icons holds four, the level window's row of arena previews two.
    static constexpr int LeastCharacters = 3;
    static constexpr int MostCharacters = 4;
    static constexpr int LeastBackgrounds = 2;
    static constexpr int MostBackgrounds = 2;
    // The map picture's size: level cards (of CardSize, centred on their "at") stand inside it.
    static constexpr Vec2 MapSize{1280, 720};
    static constexpr Vec2 CardSize{204, 204};

    // `characters` are those of characters.json; `pictures` may be null to skip the art checks.
    LevelsLoader(const std::vector<CharacterDefinition>& characters, const PictureLibrary* pictures)
        : characters_(characters), pictures_(pictures) {}

    // Reads <contentDir>/levels.json.
    void LoadFolder(const std::filesystem::path& contentDir);
    void LoadText(std::string_view text, const std::string& fileName);

    const std::vector<LevelDefinition>& Levels() const { return levels_; }
    // -1 when no level has that id.
    int IndexOf(const std::string& id) const;
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    void Warn(std::string line);
    const CharacterDefinition* FindCharacter(const std::string& playerKey) const;
    bool HasPicture(const std::string& name) const;
    void CheckMap(int listLine);

    const std::vector<CharacterDefinition>& characters_;
    const PictureLibrary* pictures_;
    std::vector<LevelDefinition> levels_;
    std::vector<std::string> warnings_;
    std::string fileName_ = "levels.json";
};

}  // namespace dh
