#pragma once
// The main menu: the selected fighter standing on the stage with its panel, the way to the level
// map and to every other screen, the settings window and the language buttons.
namespace dh {

class Scene;

void BuildMainMenu(Scene& scene);

}  // namespace dh
