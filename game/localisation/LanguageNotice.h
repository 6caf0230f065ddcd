#pragma once
// One line on the screen the game starts from when the chosen language's file could not be used
// and English stands in for it (the language store's FallbackNotice); hidden otherwise.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class Text;

class LanguageNotice : public Component {
public:
    Object* Banner = nullptr;
    Text* NoticeText = nullptr;

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
