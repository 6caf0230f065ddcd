#pragma once
// The main menu's mark on the Cases button: how many cases wait to be opened, shown only while
// there is at least one, so that a case won in a battle is not forgotten.
#include "platform/core/Component.h"

namespace dh {

class Text;

class UnopenedCasesMark : public Component {
public:
    // --- authored with the scene
    Object* Mark = nullptr;
    Text* CountText = nullptr;

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
