/*
 * Puts widgets together from plain objects: an object gets its rectangle, then the components that
 * draw it or react to taps, and the caller gets back a reference to go on changing. Placed makes
 * the anchored rectangles, while the backdrop and the filled text stretch over their parent.
 * Larger widgets are made from smaller ones: AddFittedLabel goes through AddLabel to AddText, and
 * buttons and toggles take their captions from AddLabel. Picture names pass through Art on their
 * way to a sprite.
 */
#include "scenes/common/UiFactory.h"

#include "game/localisation/TranslateMe.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace dh {

namespace {
// The common start of the anchored widgets. The position is the widget's centre, so a 220 by 84
// box at {140, 56} from the parent's top-left corner covers 30 to 250 across and 14 to 98 down.
Object& Placed(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    Object& o = parent.AddChild(name);
    o.Add<RectTransform>().SetRect(anchor, position, size);
    return o;
}
}  // namespace

const Picture* UiFactory::Art(const std::string& name) {
    // An empty name is a choice of plain colour, and the default for panels and backdrops, so it
    // is answered before the library is asked and does not count as missing art.
    if (name.empty())
        return nullptr;
    // A missing picture is logged once by name (the widget then shows its plain colour), as a
    // missing character picture is: a white box must never be the only sign of it.
    return Runtime::Current().Pictures().Get(name);
}

Object& UiFactory::AddCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    Object& root = scene.NewObject(name);
    root.Add<Canvas>().sortingOrder = sortingOrder;
    return root;
}

Object& UiFactory::AddGroup(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    return Placed(parent, name, anchor, position, size);
}

Image& UiFactory::AddBackdrop(Object& parent, const std::string& name, Color color,
                              const std::string& picture, float margin) {
    Object& o = parent.AddChild(name);
    o.Add<RectTransform>().Stretch(margin, margin, margin, margin);
    Image& image = o.Add<Image>();
    image.sprite = Art(picture);
    image.color = color;
    return image;
}

Image& UiFactory::AddPanel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                           Color color, const std::string& picture) {
    Image& image = Placed(parent, name, anchor, position, size).Add<Image>();
    image.sprite = Art(picture);
    image.color = color;
    return image;
}

Image& UiFactory::AddImage(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                           const std::string& picture, Color color) {
    Image& image = Placed(parent, name, anchor, position, size).Add<Image>();
    image.sprite = Art(picture);
    image.color = color;
    // Unlike a panel, a picture keeps its own proportions inside the box and lets taps through, so
    // an icon laid over a button does not take the press.
    image.preserveAspect = true;
    image.raycastTarget = false;
    return image;
}

Text& UiFactory::AddLabel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                          const std::string& translationKey, float fontSize, Align alignment, Color color) {
    // The text starts empty, and its words are left to the TranslateMe on the same object.
    Text& text = AddText(parent, name, anchor, position, size, "", fontSize, alignment, color);
    text.GetObject().Add<TranslateMe>(translationKey);
    return text;
}

Text& UiFactory::AddFittedLabel(Object& parent, const std::string& name, Vec2 anchor, Vec2 position,
                                Vec2 size, const std::string& translationKey, float fontSize, Align alignment,
                                Color color) {
    Text& text = AddLabel(parent, name, anchor, position, size, translationKey, fontSize, alignment, color);
    // Get finds the component because AddLabel has just added it to this object.
    text.GetObject().Get<TranslateMe>()->fit = true;
    return text;
}

Text& UiFactory::AddText(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                         const std::string& text, float fontSize, Align alignment, Color color) {
    Text& t = Placed(parent, name, anchor, position, size).Add<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = color;
    return t;
}

Text& UiFactory::AddFilledText(Object& parent, const std::string& name, const std::string& text,
                               float fontSize, Align alignment, Color color, float margin) {
    Object& o = parent.AddChild(name);
    // The same margin on all four sides ties the text to its parent's size, so there is no box of
    // its own to keep in step.
    o.Add<RectTransform>().Stretch(margin, margin, margin, margin);
    Text& t = o.Add<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = color;
    return t;
}

Button& UiFactory::AddButton(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                             const std::string& labelKey, std::vector<Action> onClick, Color color,
                             const std::string& picture, float fontSize, Color labelColor) {
    Object& o = Placed(parent, name, anchor, position, size);
    Image& face = o.Add<Image>();
    face.sprite = Art(picture);
    face.color = color;
    Button& button = o.Add<Button>();
    button.targetGraphic = &face;
    button.onClick = std::move(onClick);
    // An empty key makes no label object at all, so code that looks for a "Label" child must allow
    // for its absence.
    if (!labelKey.empty()) {
        // The label's box is 8 pixels in from each side and 4 from top and bottom: a 220 by 84
        // button leaves 204 by 76 for the words.
        Text& label = AddLabel(o, "Label", {0.5f, 0.5f}, {0, 0}, {size.x - 16, size.y - 8}, labelKey,
                               fontSize, Align::Center, labelColor);
        label.bold = true;
    }
    return button;
}

Toggle& UiFactory::AddToggle(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                             const std::string& labelKey, bool isOn) {
    Object& o = Placed(parent, name, anchor, position, size);
    Image& hit = o.Add<Image>();
    // Invisible, but as large as the whole widget, so a tap on the caption has something to hit as
    // well as one on the box.
    hit.color = {0, 0, 0, 0};
    Toggle& toggle = o.Add<Toggle>();
    toggle.isOn = isOn;
    // The box is a square as tall as the widget, so the height also decides how much width is left
    // for the caption.
    float box = size.y;
    Image& background = AddPanel(o, "Background", {0, 0.5f}, {box / 2, 0}, {box, box}, Paper);
    background.raycastTarget = false;
    Image& tick = AddPanel(background.GetObject(), "Checkmark", {0.5f, 0.5f}, {0, 0},
                           {box * 0.6f, box * 0.6f}, Green, "icon_check");
    tick.raycastTarget = false;
    // The tick is the part that comes and goes with the switch; the paper box behind it stays.
    toggle.graphic = &tick;
    toggle.targetGraphic = &background;
    // The caption starts 20 pixels after the box. At a size of 400 by 60 its centre is 60 + 20 +
    // 320 / 2 = 240 and its width 320, so it runs from 80 to 400. The widget must be wider than
    // its height plus 20, or no width is left.
    AddLabel(o, "Label", {0, 0.5f}, {box + 20 + (size.x - box - 20) / 2, 0}, {size.x - box - 20, size.y},
             labelKey, 30, Align::Left, Paper);
    return toggle;
}

}  // namespace dh
