#pragma once
// Finds what a tap at a canvas point reaches. Canvases are tried from the top (highest
// sortingOrder, later in the hierarchy first), and in a canvas later siblings before earlier
// ones and children before their parent, as they are drawn. The first object under the point
// that catches taps (an Image or Text with raycastTarget, or a Button, Toggle, InputField or
// ScrollRect on the object itself) decides: the nearest pressable widget on it or above it is
// the target if it is interactable; nothing beneath it is reached either way. A scroll rect
// clips what lies below it to its own rectangle.
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

class Scene;
class Object;
class Canvas;
class Button;
class Toggle;
class InputField;
class ScrollRect;

struct UiHit {
    Object* object = nullptr;  // what caught the tap (nullptr: nothing did)
    Button* button = nullptr;  // at most one of button, toggle, inputField is set
    Toggle* toggle = nullptr;
    InputField* inputField = nullptr;
    ScrollRect* scrollRect = nullptr;  // the nearest enclosing scroll rect, for drags and wheels
    Object* Pressable() const;
};

class UiInput {
public:
    static UiHit HitTest(const Scene& scene, Vec2 canvasPoint);
    // The canvases of the scene that are shown, in drawing order (bottom first).
    static std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene);
};

}  // namespace dh
