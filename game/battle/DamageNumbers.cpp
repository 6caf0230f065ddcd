#include "game/battle/DamageNumbers.h"

#include <algorithm>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/world/Camera.h"

namespace dh {

namespace {
constexpr Vec2 kBox{160, 50};
constexpr float kShadowOffset = 2.5f;
// Quick hits would stack on one spot: each number starts a little aside of the one before, in
// a fixed round that draws nothing from the battle's random numbers.
constexpr float kAside[] = {0, -26, 22, -12, 14};
}  // namespace

void DamageNumbers::Show(int damage, Vec3 bodyAt, bool onPlayer) {
    if (damage <= 0)
        return;
    // Built without a string sum, which GCC 12 wrongly warns about here.
    std::string shown = std::to_string(damage);
    shown.insert(shown.begin(), '-');
    Add(shown, bodyAt, onPlayer ? PlayerHitColor : EnemyHitColor);
}

void DamageNumbers::ShowHeal(int healed, Vec3 bodyAt) {
    if (healed <= 0)
        return;
    std::string shown = std::to_string(healed);
    shown.insert(shown.begin(), '+');
    Add(shown, bodyAt, HealColor);
}

void DamageNumbers::Add(const std::string& shown, Vec3 bodyAt, Color color) {
    Scene* scene = GetScene();
    const Camera* camera = scene ? scene->Find<Camera>() : nullptr;
    if (!Layer || !camera)
        return;
    Vec2 at = camera->WorldToCanvas({bodyAt.x, bodyAt.y + HeadHeight, bodyAt.z});
    at.x += kAside[shownCount_++ % int(std::size(kAside))];
    Object& number = scene->NewObject("DamageNumber", Layer);
    number.Add<RectTransform>().SetRect({0, 0}, at, kBox);
    // A dark copy just behind and below keeps the number readable on sky, moon and grass alike.
    auto addText = [&](Object& holder, Color tint) -> Text& {
        Text& text = holder.Add<Text>();
        text.text = shown;
        text.fontSize = FontSize;
        text.bold = true;
        text.wrap = false;
        text.alignment = Align::Center;
        text.color = tint;
        return text;
    };
    Object& shadow = scene->NewObject("Shadow", &number);
    shadow.Add<RectTransform>().SetRect({0.5f, 0.5f}, {kShadowOffset, kShadowOffset}, kBox);
    Text& back = addText(shadow, ShadowColor);
    Object& front = scene->NewObject("Value", &number);
    front.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, kBox);
    Text& text = addText(front, color);
    floating_.push_back({&number, &text, &back, at, 0, text.color});
}

void DamageNumbers::Update() {
    float dt = Time::DeltaTime();
    for (Floating& f : floating_) {
        f.age += dt;
        float t = std::min(1.0f, f.age / RiseSeconds);
        // Quick at first, slowing as it fades.
        float rise = RisePixels * (1 - (1 - t) * (1 - t));
        if (RectTransform* rect = f.object->Get<RectTransform>())
            rect->anchoredPosition = {f.start.x, f.start.y - rise};
        float fade = t < 0.6f ? 1.0f : 1 - (t - 0.6f) / 0.4f;
        f.text->color.a = f.color.a * fade;
        f.shadow->color.a = ShadowColor.a * fade;
    }
    auto done = std::remove_if(floating_.begin(), floating_.end(), [this](const Floating& f) {
        if (f.age < RiseSeconds)
            return false;
        GetScene()->Destroy(f.object);
        return true;
    });
    floating_.erase(done, floating_.end());
}

void DamageNumbers::RemapReferences(const ReferenceMap& map) {
    map.Remap(Layer);
}

}  // namespace dh
