#pragma once
// Reads the characters and the skill catalogue from content/ and checks every entry: a bad one
// is reported as "file:line: message" (also to the log) and, when it cannot be used, left out.
// Pictures that an entry names are checked against the picture library, so art that has not
// landed yet shows up as a warning rather than as a blank fighter.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/content/CharacterDefinition.h"
#include "scenes/content/SkillDefinition.h"

namespace dh {

class PictureLibrary;

class ContentLoader {
public:
    // Reads <contentDir>/skills.json, then <contentDir>/characters.json.
    void LoadFolder(const std::filesystem::path& contentDir);
    // `fileName` is what warnings name. Skills go first: characters are checked against them.
    void LoadSkillsText(std::string_view text, const std::string& fileName);
    void LoadCharactersText(std::string_view text, const std::string& fileName);
    // Warns for every picture an entry names that `pictures` does not hold.
    void CheckPictures(const PictureLibrary& pictures);

    const std::vector<CharacterDefinition>& Characters() const { return characters_; }
    const std::vector<SkillDefinition>& Skills() const { return skills_; }
    const SkillDefinition* FindSkill(const std::string& key) const;
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    void Warn(std::string line);
    bool ReadFile(const std::filesystem::path& path, std::string& text);

    std::vector<CharacterDefinition> characters_;
    std::vector<SkillDefinition> skills_;
    std::vector<std::string> warnings_;
    std::string charactersFile_ = "characters.json";
    std::string skillsFile_ = "skills.json";
};

}  // namespace dh
