#pragma once
// Finds the texts of a scene that do not fit their boxes: every text shown (active, enabled,
// not transparent, not empty) whose laid-out size exceeds its rectangle at the reference size.
// Texts of text inputs are left out: those scroll what the player types inside their box.
#include <string>
#include <vector>

#include "platform/core/Vec.h"
#include "platform/ui/TextFit.h"

namespace dh {

class Scene;

struct TextOverflow {
    std::string name;  // the object's path
    Vec2 box;
    Vec2 needed;
};

class OverflowReport {
public:
    static std::vector<TextOverflow> Find(Scene& scene, const TextMetrics& metrics);
    // "overflow NAME WIDTHxHEIGHT needed WxH"
    static std::string Line(const TextOverflow& overflow);
};

}  // namespace dh
