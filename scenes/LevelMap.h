#pragma once
// The level map "LevelMap": the map picture with one button per level of content/levels.json
// ("Level1" … in map order, each with the level's picture, name, strength and character icons
// under their closed-card covers), the level window ("LevelWindow") that a tap on an open level
// opens, with the level's name, picture, characters and battle backgrounds and its play and close
// buttons, and the way back to the main menu.
namespace dh {

class Scene;

void BuildLevelMap(Scene& scene);

}  // namespace dh
