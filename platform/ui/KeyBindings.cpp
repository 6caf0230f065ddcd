/*
 * Finds the object bound to a key by a linear scan of the bindings in order.
 */
#include "platform/ui/KeyBindings.h"

#include <cctype>

#include "platform/core/Object.h"

namespace dh {

bool KeyBindings::SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

Object* KeyBindings::TargetFor(std::string_view key) const {
    for (const KeyBinding& b : bindings) {
        // Bindings without a target are skipped, so a later duplicate key can answer.
        if (b.target && SameKey(b.key, key))
            return b.target;
    }
    return nullptr;
}

void KeyBindings::RemapReferences(const ReferenceMap& map) {
    for (KeyBinding& b : bindings)
        map.Remap(b.target);
}

}  // namespace dh
