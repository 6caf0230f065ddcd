#pragma once
// Keys of the keyboard that press on-screen widgets: each binding names a key ("1", "Space",
// "Return", compared without regard to case) and the object whose Button is pressed (or whose
// Toggle is flipped) when that key goes down. The battle binds 1–5 to its action buttons.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Object;

struct KeyBinding {
    std::string key;
    Object* target = nullptr;
};

class KeyBindings : public Component {
public:
    std::vector<KeyBinding> bindings;

    void Bind(std::string key, Object* target) { bindings.push_back({std::move(key), target}); }
    // The first object bound to `key`, or nullptr.
    Object* TargetFor(std::string_view key) const;
    // Key names compare without regard to case.
    static bool SameKey(std::string_view a, std::string_view b);

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
