#pragma once
// Brings every layout of a scene up to date: each active, enabled layout group lays out its
// children (parents before children), then each scroll rect places its content. The renderer
// runs it before drawing; code and tests may run it whenever they need positions.
namespace dh {

class Scene;
class Object;

class LayoutSystem {
public:
    static void Rebuild(Scene& scene);
    static void Rebuild(Object& root);
};

}  // namespace dh
