#pragma once
// The collection screen's count of opened characters: "Fighters opened: 7 of 24", the two
// numbers in their own colours.
#include "platform/core/Component.h"

namespace dh {

class Text;

class CharactersProgressBar : public Component {
public:
    Text* ProgressText = nullptr;

    void SetNewProgressValue(int allChars, int currChars);

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
