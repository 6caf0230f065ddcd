#pragma once
// The first battle's guide: once the countdown has said "Fight!", short notes over the buttons
// say what each does (the attack hits and refills mana, then reloads; the heal and the skills cost
// mana) and which key presses it, for a few seconds, once per player: the store remembers that
// it was shown, and a returning player never sees it again. A player who came by touch gets the
// notes without the keys' names, which a phone has no use for.
#include "platform/core/Component.h"

namespace dh {

class BattleGuide : public Component {
public:
    // --- authored with the scene: the notes, hidden until shown; TouchNotes say the same
    // without the keys.
    Object* Notes = nullptr;
    Object* TouchNotes = nullptr;
    float ShowSeconds = 7.0f;

    bool Showing() const { return left_ > 0; }

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void ShowNotes(bool shown);

    bool decided_ = false;
    float left_ = 0;
};

}  // namespace dh
