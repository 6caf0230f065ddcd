#include "platform/ui/LayoutSystem.h"

#include "platform/core/Scene.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"

namespace dh {

void LayoutSystem::Rebuild(Object& o) {
    if (!o.ActiveSelf())
        return;
    for (const auto& c : o.Components()) {
        if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && group->Enabled())
            group->SetLayout();
    }
    for (int i = 0; i < o.ChildCount(); ++i)
        Rebuild(*o.Child(i));
    // After the subtree: a content that fits itself to its children has its size by now.
    for (const auto& c : o.Components()) {
        if (auto* scroll = dynamic_cast<ScrollRect*>(c.get()); scroll && scroll->Enabled())
            scroll->Apply();
    }
}

void LayoutSystem::Rebuild(Scene& scene) {
    for (const auto& root : scene.Roots())
        Rebuild(*root);
}

}  // namespace dh
