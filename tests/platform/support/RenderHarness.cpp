/*
 * Opens a backend without a window, has a runtime run the scene a test fills, and copies each
 * drawn frame into pixels_. Pixel indexes that buffer, which is empty until Render has run.
 */
#include "platform/support/RenderHarness.h"

#include <cstdlib>
#include <filesystem>

#include "platform/support/RenderTestScreen.h"

namespace dh::test {

RenderHarness::RenderHarness(int width, int height, bool software) : runtime_(std::make_unique<Runtime>()) {
    pictures_.ScanFolder(RenderTestScreen::ArtDir());
    runtime_->SetPictures(&pictures_);
    BackendOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.offscreenGl = !software;
    opened_ = backend_.Open(options);
}

RenderHarness::~RenderHarness() {
    // The order matters: scenes close while the backend is still open, and the runtime goes last
    // but before pictures_, to which it holds a pointer. Left to the members' own order, pictures_
    // would be destroyed first.
    runtime_->Scenes().CloseAll();
    backend_.Close();
    runtime_.reset();
}

Scene& RenderHarness::Open(const std::function<void(Scene&)>& build) {
    auto& scenes = runtime_->Scenes();
    // The list then holds only this build, however often a test calls Open.
    scenes.ClearBuildList();
    scenes.Register("RenderTest", build);
    scenes.OpenNow("RenderTest");
    return *scenes.ActiveScene();
}

void RenderHarness::Render() {
    backend_.Render(*runtime_);
    backend_.ReadPixels(pixels_, width_, height_);
}

std::string RenderHarness::Shot(const std::string& name) {
    std::filesystem::path dir = std::filesystem::current_path() / "render-shots";
    std::filesystem::create_directories(dir);
    std::string path = (dir / (name + ".png")).string();
    backend_.SaveScreenshot(path);
    return path;
}

bool RenderHarness::Near(std::uint32_t p, int r, int g, int b, int tolerance) {
    return std::abs(Red(p) - r) <= tolerance && std::abs(Green(p) - g) <= tolerance &&
           std::abs(Blue(p) - b) <= tolerance;
}

}  // namespace dh::test
