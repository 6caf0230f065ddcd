#pragma once
// Small helpers for authoring screens in code: a canvas, panels, pictures, texts (translated by
// key or filled by code), buttons with a label and their click actions, and on/off switches.
// Positions are in reference pixels of the 1280 × 720 canvas, y down, measured from an anchor
// point of the parent (0..1 on each axis) to the widget's centre.
#include <string>
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/Vec.h"
#include "platform/ui/Align.h"

namespace dh {

class Button;
class Image;
class Object;
class Scene;
class Text;
class Toggle;
struct Picture;

class UiFactory {
public:
    // The game's colours for widgets drawn without art.
    static constexpr Color Ink{0.114f, 0.106f, 0.165f, 1};         // #1d1b2a
    static constexpr Color PanelDark{0.180f, 0.165f, 0.271f, 1};   // #2e2a45
    static constexpr Color PanelDeep{0.137f, 0.122f, 0.212f, 1};   // #231f36
    static constexpr Color PanelLight{0.290f, 0.267f, 0.439f, 1};  // #4a4470
    static constexpr Color Gold{1.0f, 0.824f, 0.247f, 1};          // #ffd23f
    static constexpr Color Red{0.910f, 0.267f, 0.227f, 1};         // #e8443a
    static constexpr Color Green{0.361f, 0.784f, 0.353f, 1};       // #5cc85a
    static constexpr Color Blue{0.227f, 0.525f, 0.910f, 1};        // #3a86e8
    static constexpr Color Teal{0.180f, 0.769f, 0.714f, 1};        // #2ec4b6
    static constexpr Color Paper{0.984f, 0.969f, 0.937f, 1};       // #fbf7ef

    // The shorter side of anything a player taps. A phone held sideways draws the canvas at about
    // 0.54, and a fingertip wants 44 CSS pixels there: 82 reference pixels, and a little to spare.
    static constexpr float TapSize = 84;

    // A root UI tree; lower orders draw first, negative ones beneath the world.
    static Object& AddCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
    // A plain object with a rectangle and nothing drawn (a group for other widgets).
    static Object& AddGroup(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
    // A rectangle filling its parent less the margins, drawn in `color` (or the art `picture`
    // tinted by it, when that art exists).
    static Image& AddBackdrop(Object& parent, const std::string& name, Color color,
                              const std::string& picture = "", float margin = 0);
    static Image& AddPanel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                           Color color, const std::string& picture = "");
    // A picture from the art folder; a missing one draws as a plain rectangle of `color`.
    static Image& AddImage(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                           const std::string& picture, Color color = Color::White());
    // A text whose words come from the language file by `translationKey`.
    static Text& AddLabel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                          const std::string& translationKey, float fontSize = 28,
                          Align alignment = Align::Center, Color color = Color::White());
    // The same, fitted to its box in every language (see TranslateMe::fit).
    static Text& AddFittedLabel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position,
                                Vec2 size, const std::string& translationKey, float fontSize,
                                Align alignment = Align::Center, Color color = Color::White());
    // A text that code fills in (numbers, names); it shows `text` until then.
    static Text& AddText(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                         const std::string& text = "", float fontSize = 28, Align alignment = Align::Center,
                         Color color = Color::White());
    // A text that code fills in, covering its parent less the margin.
    static Text& AddFilledText(Object& parent, const std::string& name, const std::string& text = "",
                               float fontSize = 28, Align alignment = Align::Center,
                               Color color = Color::White(), float margin = 0);
    // A button with a translated label ("" for none) that runs `onClick` in order when pressed.
    static Button& AddButton(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                             const std::string& labelKey, std::vector<Action> onClick,
                             Color color = PanelLight, const std::string& picture = "", float fontSize = 30,
                             Color labelColor = Paper);
    // An on/off switch: a box with a tick shown while on and a translated label to its right.
    static Toggle& AddToggle(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                             const std::string& labelKey, bool isOn = true);

    // The named picture, or nullptr when that art has not been drawn (without a log line).
    static const Picture* Art(const std::string& name);
};

}  // namespace dh
