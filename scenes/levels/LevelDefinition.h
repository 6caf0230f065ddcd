#pragma once
// One level of the map as content/levels.json describes it. Its place in the file is its place
// on the map: the button "Level1" is the first entry.
#include <string>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

struct LevelDefinition {
    std::string id;  // "forest": how other levels name it in "previous"
    int line = 0;
    std::string nameKey;  // translation key of the level's name
    std::string picture;
    std::vector<std::string> backgrounds;
    std::vector<std::string> characters;  // player key codes
    int strength = 0;                     // the opponents' level index
    bool isDefault = false;
    std::vector<std::string> previous;  // ids of the levels that come before this one
    Vec2 at;                            // centre of the level's button on the map picture
};

}  // namespace dh
