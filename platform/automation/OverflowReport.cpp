#include "platform/automation/OverflowReport.h"

#include <cmath>
#include <set>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
std::string Size(Vec2 size) {
    return std::to_string(long(std::lround(size.x))) + "x" + std::to_string(long(std::lround(size.y)));
}
}  // namespace

std::vector<TextOverflow> OverflowReport::Find(Scene& scene, const TextMetrics& metrics) {
    std::vector<TextOverflow> found;
    if (!metrics.Usable())
        return found;
    LayoutSystem::Rebuild(scene);
    std::set<const Text*> typed;
    for (InputField* field : scene.FindAll<InputField>()) {
        typed.insert(field->textComponent);
        typed.insert(field->placeholder);
    }
    for (Text* text : scene.FindAll<Text>()) {
        if (!text->Enabled() || typed.count(text) || text->color.a <= 0.002f || text->text.empty())
            continue;
        Object& object = text->GetObject();
        if (!object.ActiveInHierarchy())
            continue;
        Vec2 box;
        RectTransform::ObjectToCanvas(object, box);
        Vec2 needed = TextFit::Needed(*text, box, metrics);
        if (!TextFit::Fits(needed, box))
            found.push_back({object.Path(), box, needed});
    }
    return found;
}

std::string OverflowReport::Line(const TextOverflow& overflow) {
    return "overflow " + overflow.name + " " + Size(overflow.box) + " needed " + Size(overflow.needed);
}

}  // namespace dh
