/*
 * Draws the battle background at random from the level's backgrounds, skipping null entries, and
 * passes it on through the DataBox. Start gives each strip child its own draw first and then
 * writes the final choice over one of them, so that order must stay. A level with no usable
 * background ends Start early and leaves the box unwritten.
 */
#include "game/collection/PreSceneBGs.h"

#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"

namespace dh {

namespace {
void ShowOn(Object* child, const Picture* picture) {
    if (Image* image = child ? child->Get<Image>() : nullptr)
        image->sprite = picture;
}
}  // namespace

void PreSceneBGs::Start() {
    Scene& scene = *GetScene();
    AllBGSprites.clear();
    if (LevelToPreSceneDataBox* level = scene.Find<LevelToPreSceneDataBox>(true)) {
        for (const Picture* background : level->BGSprites) {
            if (background)
                AllBGSprites.push_back(background);
        }
    }
    if (AllBGSprites.empty()) {
        Log::Write("PreSceneBGs: the level has no backgrounds; the battle keeps the one it had");
        return;
    }
    // Needs a filled list, which the return above ensures; with three backgrounds the bounds
    // passed are 0 and 3.
    auto draw = [&] { return AllBGSprites[std::size_t(Random::Range(0, int(AllBGSprites.size())))]; };

    int count = AllBGParent ? AllBGParent->ChildCount() : 0;
    for (int i = 0; i < count; ++i)
        ShowOn(AllBGParent->Child(i), draw());
    // A separate draw, so it may repeat a strip picture. With six children it lands on child 4,
    // with two on child 0.
    MainBGSprite = draw();
    Log::Write(MainBGSprite->name);
    // The strip ends on its second-to-last child; a strip of one shows the choice on that one.
    if (count > 0)
        ShowOn(AllBGParent->Child(count >= 2 ? count - 2 : 0), MainBGSprite);
    if (DataBox* box = scene.Find<DataBox>(true))
        box->BGSprite = MainBGSprite;
}

void PreSceneBGs::RemapReferences(const ReferenceMap& map) {
    map.Remap(AllBGParent);
}

}  // namespace dh
