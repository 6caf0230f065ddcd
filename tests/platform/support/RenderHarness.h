#pragma once
// A runtime with the game's art, one open scene built by the test, and a headless SDL backend
// drawing it with the software renderer (the same pixels on every machine).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Runtime.h"

namespace dh::test {

class RenderHarness {
public:
    explicit RenderHarness(int width = 1280, int height = 720, bool software = true);
    ~RenderHarness();

    bool Opened() const { return opened_; }
    Runtime& Rt() { return *runtime_; }
    PictureLibrary& Pictures() { return pictures_; }
    SdlBackend& Backend() { return backend_; }
    // Opens a scene filled by `build` and starts it.
    Scene& Open(const std::function<void(Scene&)>& build);
    // Renders the open scene and reads the screen back.
    void Render();
    std::uint32_t Pixel(int x, int y) const {
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Saves the screen under the test build's render-shots/ folder; returns the path.
    std::string Shot(const std::string& name);

    static int Red(std::uint32_t p) { return int((p >> 16) & 0xFF); }
    static int Green(std::uint32_t p) { return int((p >> 8) & 0xFF); }
    static int Blue(std::uint32_t p) { return int(p & 0xFF); }
    // Every channel within `tolerance` of the colour.
    static bool Near(std::uint32_t p, int r, int g, int b, int tolerance = 8);

private:
    std::unique_ptr<Runtime> runtime_;
    PictureLibrary pictures_;
    SdlBackend backend_;
    bool opened_ = false;
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace dh::test
