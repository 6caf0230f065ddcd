#pragma once
// A screen with every kind of widget in several states, for looking at the renderer's output
// and for benchmarks: fills of each method at 0, 0.25, 0.625 and 1, buttons normal, held and
// disabled, switches on and off, a focused input with Cyrillic text, colour markup and line
// breaks in English and Russian, a layout group, a scroll list, art from content/art/ui, a
// particle burst and a sprite in the world with the camera moved off the origin.
#include <string>

namespace dh {
class Scene;
class PictureLibrary;
}  // namespace dh

namespace dh::test {

class RenderTestScreen {
public:
    // Fills `scene` (which should be the open scene of the current runtime).
    static void Build(Scene& scene, const PictureLibrary& pictures);
    // The art folder of the source tree.
    static std::string ArtDir();
};

}  // namespace dh::test
