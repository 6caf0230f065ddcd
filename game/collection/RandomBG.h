#pragma once
// Shows one background drawn at random from its own list when its screen opens; any screen may
// carry one behind its widgets.
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Image;
struct Picture;

class RandomBG : public Component {
public:
    std::vector<const Picture*> BGSprites;
    Image* BGImage = nullptr;

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
