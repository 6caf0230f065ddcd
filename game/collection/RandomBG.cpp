#include "game/collection/RandomBG.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/ui/Image.h"

namespace dh {

void RandomBG::Start() {
    // An empty list leaves the image as it was authored.
    if (!BGImage || BGSprites.empty())
        return;
    BGImage->sprite = BGSprites[std::size_t(Random::Range(0, int(BGSprites.size())))];
}

void RandomBG::RemapReferences(const ReferenceMap& map) {
    map.Remap(BGImage);
}

}  // namespace dh
