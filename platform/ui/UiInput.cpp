/*
 * Turns a canvas point into a UiHit in two passes. The first takes the shown canvases from the top
 * and descends each object tree, carrying the map from local coordinates to the canvas, until one
 * object catches the tap. The second climbs from that object towards its canvas and collects the
 * nearest enabled widget, if it is interactable, and the nearest enabled scroll rect.
 */
#include "platform/ui/UiInput.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace dh {

namespace {

bool CatchesTaps(const Object& o) {
    for (const auto& c : o.Components()) {
        if (!c->Enabled())
            continue;
        Component* p = c.get();
        if (auto* img = dynamic_cast<Image*>(p)) {
            if (img->raycastTarget)
                return true;
        } else if (auto* txt = dynamic_cast<Text*>(p)) {
            if (txt->raycastTarget)
                return true;
        } else if (dynamic_cast<Button*>(p) || dynamic_cast<Toggle*>(p) || dynamic_cast<InputField*>(p) ||
                   dynamic_cast<ScrollRect*>(p)) {
            return true;
        }
    }
    return false;
}

// The point is taken back into the object's own coordinates, so a turned object is tested by its
// true shape and not by its bounds. With a width of 100, x = 0 is inside and x = 100 is not.
bool Inside(const UiAffine& m, Vec2 size, Vec2 point) {
    Vec2 local = m.Inverse().Apply(point);
    return local.x >= 0 && local.y >= 0 && local.x < size.x && local.y < size.y;
}

// The topmost object in o's subtree (o's rectangle given by m and size) that catches the tap.
Object* TopmostIn(Object& o, const UiAffine& m, Vec2 size, Vec2 point) {
    bool inside = Inside(m, size, point);
    const auto* scroll = o.Get<ScrollRect>();
    bool clipsChildren = scroll && scroll->Enabled();
    // Without an enabled scroll rect the children are searched even when the point misses the
    // parent, since they may stick out of it.
    if (!clipsChildren || inside) {
        for (int i = o.ChildCount() - 1; i >= 0; --i) {
            Object& child = *o.Child(i);
            // A nested canvas is left to HitTest, which takes each shown canvas as a root of its
            // own, in its sorting order.
            if (!child.ActiveSelf() || child.Get<Canvas>())
                continue;
            Vec2 childSize;
            UiAffine cm = m * RectTransform::ObjectToParent(child, size, childSize);
            if (Object* hit = TopmostIn(child, cm, childSize, point))
                return hit;
        }
    }
    if (inside && CatchesTaps(o))
        return &o;
    return nullptr;
}

template <class T>
T* EnabledOn(const Object& o) {
    T* t = o.Get<T>();
    return t && t->Enabled() ? t : nullptr;
}

}  // namespace

Object* UiHit::Pressable() const {
    if (button)
        return button->ObjectPtr();
    if (toggle)
        return toggle->ObjectPtr();
    if (inputField)
        return inputField->ObjectPtr();
    return nullptr;
}

std::vector<Canvas*> UiInput::CanvasesInDrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.FindAll<Canvas>()) {
        if (c->Enabled() && c->GetObject().ActiveInHierarchy())
            canvases.push_back(c);
    }
    // The stable sort keeps canvases of equal sortingOrder as FindAll listed them; HitTest reads
    // the list backwards, so the later one is tried first.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

UiHit UiInput::HitTest(const Scene& scene, Vec2 point) {
    UiHit hit;
    std::vector<Canvas*> canvases = CanvasesInDrawOrder(scene);
    for (auto it = canvases.rbegin(); it != canvases.rend() && !hit.object; ++it) {
        Object& root = (*it)->GetObject();
        hit.object = TopmostIn(root, UiAffine{}, Canvas::ReferenceSize(), point);
    }
    if (!hit.object)
        return hit;
    bool pressableFound = false;
    for (Object* o = hit.object; o; o = o->Parent()) {
        // The first enabled widget ends the search even when it is not interactable: a greyed-out
        // button inside a live one swallows the tap.
        if (!pressableFound) {
            if (auto* b = EnabledOn<Button>(*o)) {
                pressableFound = true;
                if (b->IsInteractable())
                    hit.button = b;
            } else if (auto* t = EnabledOn<Toggle>(*o)) {
                pressableFound = true;
                if (t->IsInteractable())
                    hit.toggle = t;
            } else if (auto* f = EnabledOn<InputField>(*o)) {
                pressableFound = true;
                if (f->IsInteractable())
                    hit.inputField = f;
            }
        }
        if (!hit.scrollRect)
            hit.scrollRect = EnabledOn<ScrollRect>(*o);
        // Tested last, so that widgets on the canvas object itself still count.
        if (o->Get<Canvas>())
            break;
    }
    return hit;
}

}  // namespace dh
