#pragma once
// The main menu: the selected fighter standing on the stage with its panel, the way to the level
// map and to every other screen, the settings window and the language buttons.
#include <string>

namespace dh {

class Scene;

void BuildMainMenu(Scene& scene);

// The top bar has room for this many language buttons, one for each language file.
inline constexpr int MainMenuLanguageRoom = 4;
// The button of a language (LanguageDeButton for de) and the key of its label, which every
// language file holds (1_main_language_de).
std::string LanguageButtonName(const std::string& code);
std::string LanguageLabelKey(const std::string& code);

}  // namespace dh
