#include "platform/automation/TapTargetReport.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace dh {

namespace {
// A control the player can see: its object shown and the control itself switched on. One that
// is greyed out (not interactable) still counts, as it is still aimed at once it wakes.
bool ShownControl(const Object& o) {
    if (!o.ActiveInHierarchy() || !o.Get<RectTransform>())
        return false;
    if (const Button* b = o.Get<Button>())
        return b->Enabled();
    if (const Toggle* t = o.Get<Toggle>())
        return t->Enabled();
    if (const InputField* f = o.Get<InputField>())
        return f->Enabled();
    return false;
}
}  // namespace

std::vector<SmallControl> TapTargetReport::FindSmall(Scene& scene, float smallest) {
    std::vector<SmallControl> found;
    LayoutSystem::Rebuild(scene);
    scene.ForEachObject(
        [&](Object& o) {
            if (!ShownControl(o))
                return;
            UiRect r = o.Get<RectTransform>()->Rect();
            if (std::round(std::min(r.w, r.h)) < std::round(smallest))
                found.push_back({o.Path(), {r.w, r.h}});
        },
        false);
    return found;
}

std::string TapTargetReport::Line(const SmallControl& control) {
    return "small-control " + control.name + " " + std::to_string(std::lround(control.size.x)) + "x" +
           std::to_string(std::lround(control.size.y));
}

}  // namespace dh
