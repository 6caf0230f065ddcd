#pragma once
// A level map authored by a test: the catalogue, a level hand-over box, one button per level
// ("Level1" …, each with its picture, name text and character icons with their covers) and the
// level window with its icons, covers, background previews and an animator that knows "open"
// and "close". Levels are given as a table; previous levels by their index in it.
#include <string>
#include <vector>

#include "game/support/RoadTestWorld.h"
#include "platform/core/Vec.h"

namespace dh {
class Animator;
class Image;
class LevelToPreSceneDataBox;
class LevelsProgressSystem;
class ThatLevelInfo;
}  // namespace dh

namespace dh::test {

struct RoadLevel {
    std::vector<std::string> stems;
    bool isDefault = false;
    std::vector<int> previous;
    int backgrounds = 2;
    int strength = 0;
};

struct RoadMapBuilder {
    RoadTestWorld& world;
    std::vector<RoadLevel> levels;
    int windowIcons = 3;
    int windowBackgrounds = 2;
    // The colour the level pictures and icons are authored with, before any decision.
    Color authoredColor{0.9f, 0.2f, 0.2f, 1};

    // Registers the map as "LevelMap".
    void Register();
    void Author(Scene& scene);

    // Of the open map.
    ThatLevelInfo& Level(int index) const;
    LevelsProgressSystem& Progress() const;
    LevelToPreSceneDataBox& Box() const;
    Object& Window() const;
    Animator& WindowAnimator() const;
    Image& WindowIcon(int index) const;
    Image& WindowCover(int index) const;
    Image& WindowBackground(int index) const;

    static std::string LevelName(int index) { return "Level" + std::to_string(index + 1); }
    static std::string NameKey(int index) { return "level_name_" + std::to_string(index + 1); }
    static std::string Background(int level, int index) {
        return "bg_level" + std::to_string(level + 1) + "_" + std::to_string(index + 1);
    }
};

}  // namespace dh::test
