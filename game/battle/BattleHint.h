#pragma once
// A short line over the action buttons that says why a press did nothing ("Not enough mana",
// "Health is full"), in the player's language, for a moment: a refused press is more than a tint.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Text;

class BattleHint : public Component {
public:
    // --- authored with the scene: the line itself, hidden until a hint is shown.
    Text* HintText = nullptr;
    // What is shown and hidden with the line (a panel behind it); the line's own object if none.
    Object* Shown = nullptr;
    float ShowSeconds = 1.6f;

    // Shows the translation of `key` (the key itself where the language has none) from now on
    // for ShowSeconds, in place of any hint shown before.
    void Show(const std::string& key);
    const std::string& ShownKey() const { return shownKey_; }

    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    std::string shownKey_;
    float left_ = 0;
};

}  // namespace dh
