// Which controls of a scene are drawn too short to aim a fingertip at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/TapTargetReport.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace dh {
namespace {

TEST(TapTargetReportTest, FindsShownControlsShorterThanASizeOnEitherSideWithTheirParentsScale) {
    Runtime rt;
    rt.Scenes().Register("Screen", [](Scene& scene) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        auto place = [](Object& parent, const char* name, Vec2 size) -> Object& {
            Object& o = parent.AddChild(name);
            o.Add<RectTransform>().SetRect({0, 0}, {200, 200}, size);
            return o;
        };
        place(canvas, "Large", {200, 84}).Add<Button>();
        place(canvas, "Short", {300, 60}).Add<Button>();
        place(canvas, "Narrow", {60, 300}).Add<Button>();
        place(canvas, "RoundsUp", {200, 81.6f}).Add<Button>();  // drawn at 82
        place(canvas, "RoundsDown", {200, 81.4f}).Add<Button>();
        place(canvas, "Switch", {330, 56}).Add<Toggle>();
        place(canvas, "Input", {480, 72}).Add<InputField>();
        // Greyed out, it is still aimed at once it wakes.
        place(canvas, "Greyed", {200, 60}).Add<Button>().interactable = false;
        // A window popped in at half size draws its large button small.
        Object& window = place(canvas, "Window", {400, 400});
        window.localScale = {0.5f, 0.5f, 1};
        place(window, "Shrunk", {200, 100}).Add<Button>();
        // Neither hidden nor switched-off controls, nor pictures without a control, count.
        place(canvas, "Hidden", {20, 20}).Add<Button>();
        canvas.Child(canvas.ChildCount() - 1)->SetActive(false);
        place(canvas, "Off", {20, 20}).Add<Button>().SetEnabled(false);
        place(canvas, "JustAPicture", {20, 20});
    });
    rt.Scenes().OpenNow("Screen");
    std::vector<std::string> found;
    for (const SmallControl& c : TapTargetReport::FindSmall(*rt.Scenes().ActiveScene(), 82))
        found.push_back(TapTargetReport::Line(c));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "small-control Canvas/Short 300x60", "small-control Canvas/Narrow 60x300",
                         "small-control Canvas/RoundsDown 200x81", "small-control Canvas/Switch 330x56",
                         "small-control Canvas/Input 480x72", "small-control Canvas/Greyed 200x60",
                         "small-control Canvas/Window/Shrunk 100x50"}));
}

}  // namespace
}  // namespace dh
