/*
 * Turns pointer, wheel and key events into presses, scrolling and text edits on a scene's widgets.
 * Down records in tracks_ what a pointer landed on, Move may turn that record into a drag, and Up
 * removes it and presses only if the same control is found again at the release point. Down and Up
 * both ask PressableAt, so a touch has the same reach at each end. focused_ links pointers and
 * keys: a tap on an input field sets it, and PressKey stands aside while that field is being
 * edited.
 */
#include "platform/ui/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"

namespace dh {

namespace {
// Id 0 stands for no object; the result is also null when the object is gone or has no T.
template <class T>
T* ById(Scene& scene, std::uint64_t id) {
    if (!id)
        return nullptr;
    Object* o = scene.ObjectById(id);
    return o ? o->Get<T>() : nullptr;
}
}  // namespace

Object* PointerInput::PressableAt(Scene& scene, std::int64_t pointer, Vec2 p, UiHit& hit) const {
    hit = UiInput::HitTest(scene, p);
    if (Object* direct = hit.Pressable())
        return direct;
    if (pointer == 0 || touchTarget_ <= 0)
        return nullptr;
    // A control that caught the touch but is switched off presses nothing, not a neighbour.
    for (Object* o = hit.object; o && !o->Get<Canvas>(); o = o->Parent()) {
        if (o->Get<Button>() || o->Get<Toggle>() || o->Get<InputField>())
            return nullptr;
    }
    Object* nearest = nullptr;
    float nearestDistance = 0;
    UiHit nearestHit;
    auto consider = [&](Object& o) {
        const RectTransform* rt = o.Get<RectTransform>();
        if (!rt || !o.ActiveInHierarchy())
            return;
        const UiRect r = rt->Rect();
        // The grown box keeps the control's centre and is never smaller than the control. With a
        // touch target of 60, a 40 by 20 control centred at (100, 100) takes touches from 70 to
        // 130 on both axes.
        const float w = std::max(r.w, touchTarget_), h = std::max(r.h, touchTarget_);
        const Vec2 c = r.Center();
        if (std::fabs(p.x - c.x) > w / 2 || std::fabs(p.y - c.y) > h / 2)
            return;
        // The control's point nearest the touch, a little inside its edge.
        const float inset = std::min(2.0f, std::min(r.w, r.h) / 4);
        // The inset is at most a quarter of the shorter side, so clamp's lower bound cannot pass
        // its upper one. For that control a touch at (125, 100) gives q = (118, 100), a distance
        // of 7.
        const Vec2 q{std::clamp(p.x, r.x + inset, r.x + r.w - inset),
                     std::clamp(p.y, r.y + inset, r.y + r.h - inset)};
        const float distance = std::hypot(p.x - q.x, p.y - q.y);
        // On a tie the control considered first stays: buttons, then toggles, then input fields.
        if (nearest && distance >= nearestDistance)
            return;
        UiHit there = UiInput::HitTest(scene, q);
        if (there.Pressable() != &o)
            return;  // something is drawn over it there, or it takes no taps
        nearest = &o;
        nearestDistance = distance;
        nearestHit = there;
    };
    for (Button* b : scene.FindAll<Button>())
        consider(b->GetObject());
    for (Toggle* t : scene.FindAll<Toggle>())
        consider(t->GetObject());
    for (InputField* f : scene.FindAll<InputField>())
        consider(f->GetObject());
    if (nearest) {
        // Keep what lies under the touch itself for dragging a list.
        nearestHit.scrollRect = hit.scrollRect;
        // Down and Up read the button, toggle or input field from hit, so it must describe the
        // chosen control.
        hit = nearestHit;
    }
    return nearest;
}

void PointerInput::Down(Scene& scene, std::int64_t pointer, Vec2 p) {
    UiHit hit;
    Object* pressable = PressableAt(scene, pointer, p, hit);
    // Pressing anything but the focused field ends its edit; pressing the field itself keeps it
    // going.
    if (focused_ && (!pressable || pressable->Id() != focused_))
        Unfocus(scene);
    Track& t = tracks_[pointer];
    // A second Down for the same pointer without an Up would otherwise leave the first button
    // held.
    if (Button* old = ById<Button>(scene, t.pressable))
        old->SetHeld(false);
    t = Track{};
    t.pressable = pressable ? pressable->Id() : 0;
    t.scroll = hit.scrollRect ? hit.scrollRect->GetObject().Id() : 0;
    t.start = t.last = p;
    if (hit.button)
        hit.button->SetHeld(true);
}

void PointerInput::Move(Scene& scene, std::int64_t pointer, Vec2 p) {
    auto it = tracks_.find(pointer);
    if (it == tracks_.end())
        return;
    Track& t = it->second;
    ScrollRect* scroll = ById<ScrollRect>(scene, t.scroll);
    if (!t.dragging && scroll) {
        float dx = p.x - t.start.x, dy = p.y - t.start.y;
        // Offsets of 6 and 8 give 10, still a tap; 9 and 12 give 15, a drag.
        if (std::sqrt(dx * dx + dy * dy) >= DragThreshold) {
            t.dragging = true;
            if (Button* b = ById<Button>(scene, t.pressable))
                b->SetHeld(false);
            t.pressable = 0;
            // The small moves before the threshold advanced last without scrolling, so it goes
            // back to start and the first scroll covers the whole distance.
            t.last = t.start;
        }
    }
    if (t.dragging && scroll)
        scroll->ScrollByPixels({p.x - t.last.x, p.y - t.last.y});
    t.last = p;
}

bool PointerInput::Up(Scene& scene, std::int64_t pointer, Vec2 p) {
    auto it = tracks_.find(pointer);
    if (it == tracks_.end())
        return false;
    // Copied, because erasing the entry destroys the original.
    Track t = it->second;
    tracks_.erase(it);
    if (Button* b = ById<Button>(scene, t.pressable))
        b->SetHeld(false);
    if (t.dragging || !t.pressable)
        return false;
    UiHit hit;
    Object* now = PressableAt(scene, pointer, p, hit);
    if (!now || now->Id() != t.pressable)
        return false;
    if (hit.button)
        return hit.button->Press();
    if (hit.toggle)
        return hit.toggle->Flip();
    if (hit.inputField && hit.inputField->Focus()) {
        focused_ = now->Id();
        return true;
    }
    return false;
}

// Without a scene the records are still dropped, but no button is released. The focus is left
// alone.
void PointerInput::CancelAll(Scene* scene) {
    if (scene) {
        for (auto& [id, t] : tracks_) {
            if (Button* b = ById<Button>(*scene, t.pressable))
                b->SetHeld(false);
        }
    }
    tracks_.clear();
}

void PointerInput::Wheel(Scene& scene, Vec2 p, float notchesUp) {
    UiHit hit = UiInput::HitTest(scene, p);
    if (!hit.scrollRect)
        return;
    float step = notchesUp * hit.scrollRect->scrollSensitivity;
    // The vertical axis wins when a rect scrolls both ways. At a sensitivity of 60, two notches up
    // ask for {0, 120}.
    if (hit.scrollRect->vertical)
        hit.scrollRect->ScrollByPixels({0, step});
    else
        hit.scrollRect->ScrollByPixels({step, 0});
}

InputField* PointerInput::Focused(Scene& scene) const {
    InputField* f = ById<InputField>(scene, focused_);
    return f && f->Focused() ? f : nullptr;
}

void PointerInput::Unfocus(Scene& scene) {
    if (InputField* f = ById<InputField>(scene, focused_))
        f->EndEdit();
    focused_ = 0;
}

void PointerInput::TypeText(Scene& scene, std::string_view utf8) {
    if (InputField* f = Focused(scene))
        f->InsertFromPlayer(utf8);
}

void PointerInput::Backspace(Scene& scene) {
    if (InputField* f = Focused(scene))
        f->BackspaceFromPlayer();
}

void PointerInput::Submit(Scene& scene) {
    InputField* f = ById<InputField>(scene, focused_);
    // Cleared before Submit() runs, so a focus set during that call is not wiped afterwards.
    focused_ = 0;
    if (f)
        f->Submit();
}

void PointerInput::EndEdit(Scene& scene) {
    Unfocus(scene);
}

namespace {

// Whether a tap at the middle of `target` would reach it. A control without a rectangle (built
// outside any canvas) has nothing that could be drawn over it.
bool Reachable(const Scene& scene, Object& target) {
    if (!target.ActiveInHierarchy())
        return false;
    const RectTransform* rt = target.Get<RectTransform>();
    if (!rt)
        return true;
    return UiInput::HitTest(scene, rt->Rect().Center()).Pressable() == &target;
}

bool PressTarget(Object& target) {
    if (auto* b = target.Get<Button>())
        return b->Press();
    if (auto* t = target.Get<Toggle>())
        return t->Flip();
    return false;
}

// The size check keeps the start of substr from wrapping below zero, which would throw.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool PointerInput::PressKey(Scene& scene, std::string_view keyName) {
    if (Focused(scene))
        return false;
    if (KeyBindings::SameKey(keyName, "Escape")) {
        // The close button of the window on top: a later one in drawing order lies over an
        // earlier one, which then cannot be reached anyway.
        Object* close = nullptr;
        for (Button* b : scene.FindAll<Button>()) {
            Object& o = b->GetObject();
            // Each match replaces the one before, so the last in FindAll order wins.
            if (EndsWith(o.name, "CloseButton") && b->IsInteractable() && Reachable(scene, o))
                close = &o;
        }
        if (close)
            return PressTarget(*close);
    }
    for (KeyBindings* kb : scene.FindAll<KeyBindings>()) {
        if (!kb->Enabled())
            continue;
        for (const KeyBinding& binding : kb->bindings) {
            // Unlike TargetFor, this passes over an unreachable control, so a later binding of the
            // same key may answer. The first reachable one ends the search, whatever its press
            // returns.
            if (binding.target && KeyBindings::SameKey(binding.key, keyName) &&
                Reachable(scene, *binding.target))
                return PressTarget(*binding.target);
        }
    }
    return false;
}

}  // namespace dh
