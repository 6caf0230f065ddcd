#pragma once
// Opens and closes the settings window; the window starts hidden in every scene that has one.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class SettingsWindow : public Component {
public:
    Object* SettingsWindowObject = nullptr;

    // true shows the window, false hides it.
    void SetSettingsWindowObject(bool set);

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override { map.Remap(SettingsWindowObject); }
};

}  // namespace dh
