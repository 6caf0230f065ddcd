#pragma once
// What the player's pointers and keys do to the widgets of the open scene, kept apart from any
// window system so that tests can drive it. A press is a pointer going down and up on the same
// widget; a pointer that moves far enough over a scroll rect drags it instead and presses
// nothing. A tap on a text input focuses it; typing goes to the focused input until Enter, a
// tap elsewhere or the end of the scene. Widgets are remembered by object id, never by pointer,
// so a scene switch or a destroyed widget between down and up is harmless.
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/core/Vec.h"

namespace dh {

class Object;
class Scene;
class InputField;
struct UiHit;

class PointerInput {
public:
    // Pointer ids: 0 is the mouse, touches use their own ids.
    void Down(Scene& scene, std::int64_t pointer, Vec2 canvasPoint);
    void Move(Scene& scene, std::int64_t pointer, Vec2 canvasPoint);
    // Returns true when the release pressed a widget.
    bool Up(Scene& scene, std::int64_t pointer, Vec2 canvasPoint);
    // Forget every pointer (the window lost focus); nothing is pressed.
    void CancelAll(Scene* scene);
    void Wheel(Scene& scene, Vec2 canvasPoint, float notchesUp);

    InputField* Focused(Scene& scene) const;
    void TypeText(Scene& scene, std::string_view utf8);
    void Backspace(Scene& scene);
    // Enter: ends the edit of the focused input and submits it.
    void Submit(Scene& scene);
    // Escape while an input is focused: ends the edit without submitting it.
    void EndEdit(Scene& scene);
    // A key went down with nothing focused: presses what the scene's KeyBindings bind to it, but
    // only a control a tap could reach (shown, interactable, nothing drawn over it), so that a
    // window over the screen takes the keys of what lies beneath. "Escape" first closes the top
    // window: it presses the shown close button ("…CloseButton") a tap could reach, and only
    // without one what is bound to it (a screen's back button).
    bool PressKey(Scene& scene, std::string_view keyName);

    // Distance in reference pixels after which a pointer drags rather than taps.
    static constexpr float DragThreshold = 12;

    // A fingertip is wider than the controls of a small screen: a touch (any pointer but the
    // mouse) that lands on no control takes the nearest one whose box, grown around its centre to
    // at least `size` reference pixels each way, holds the touch, as long as nothing is drawn over
    // that control where it is nearest. 0 (the default) turns this off. The backend sets it from
    // the screen's scale, so that every control is a finger's width on the glass.
    void SetTouchTarget(float size) { touchTarget_ = size; }

private:
    struct Track {
        std::uint64_t pressable = 0;  // object id of the Button/Toggle/InputField pressed down on
        std::uint64_t scroll = 0;     // object id of the scroll rect under it
        Vec2 start;
        Vec2 last;
        bool dragging = false;
    };
    // What a pointer at `p` presses: the control under it, or for a touch the nearest one
    // within reach (see SetTouchTarget).
    Object* PressableAt(Scene& scene, std::int64_t pointer, Vec2 p, UiHit& hit) const;
    void Release(Scene& scene, Track& t);
    void Unfocus(Scene& scene);

    std::map<std::int64_t, Track> tracks_;
    std::uint64_t focused_ = 0;
    float touchTarget_ = 0;
};

}  // namespace dh
