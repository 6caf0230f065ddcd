#pragma once
// The battle background of the pre-battle screen: drawn from the backgrounds of the level chosen
// on the map, shown on the rolling background strip (its second-to-last child ends on the
// choice) and written into the DataBox for the battle.
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Object;
struct Picture;

class PreSceneBGs : public Component {
public:
    // The level's backgrounds, copied from the LevelToPreSceneDataBox when the screen opens.
    std::vector<const Picture*> AllBGSprites;
    // Parent of the background strip; each child carries an image.
    Object* AllBGParent = nullptr;
    // The chosen battle background.
    const Picture* MainBGSprite = nullptr;

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
