/*
 * Fills a scene in two parts: objects placed in world units before a camera, then a canvas of
 * widgets placed by anchor and offset. Small helpers make a child object with its rectangle and
 * add a picture or a text to it, and Build sets the states on top. Held buttons, focus, scrolling
 * and the age of the particles are all set by hand, so one drawn frame shows them without input or
 * waiting.
 */
#include "platform/support/RenderTestScreen.h"

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/world/Camera.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"

namespace dh::test {

namespace {

// The RectTransform is added before the object is returned, so callers can add graphics and layout
// groups or fetch the rectangle straight away. The anchor is a fraction of the parent and the
// position an offset from there, which is why widgets anchored at 1 have negative offsets: they
// stay inside the parent.
Object& Widget(Scene& scene, Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object& o = scene.NewObject(name, &parent);
    o.Add<RectTransform>().SetRect(anchor, pos, size);
    return o;
}

Image& AddImage(Object& o, const Picture* sprite, Color color = {}) {
    Image& img = o.Add<Image>();
    img.sprite = sprite;
    img.color = color;
    return img;
}

// The text gets no size of its own. It stretches over its parent less a small margin, so the
// parent's size decides where lines wrap.
Text& AddText(Scene& scene, Object& parent, const std::string& name, const std::string& value, float size,
              Align align = Align::Center) {
    Object& o = scene.NewObject(name, &parent);
    o.Add<RectTransform>().Stretch(8, 4, 8, 4);
    Text& t = o.Add<Text>();
    t.text = value;
    t.fontSize = size;
    t.alignment = align;
    return t;
}

}  // namespace

std::string RenderTestScreen::ArtDir() {
    return std::string(DUELHALL_SOURCE_CONTENT_DIR) + "/art";
}

void RenderTestScreen::Build(Scene& scene, const PictureLibrary& pictures) {
    // The widgets keep the pointers this returns, so the pictures must stay alive as long as the
    // scene does.
    auto pic = [&](const char* name) { return pictures.Get(name); };

    // The world: camera moved right and up, a fighter-sized sprite, a burst of particles.
    Object& cam = scene.NewObject("Main Camera");
    // With the camera at (1, 0.5) and its usual 100 pixels a unit, the hero's feet at (2.2, -2.4)
    // fall on canvas point (760, 650): 640 + 120 and 360 + 290. A renderer that ignored the
    // camera's position would put them at (860, 600).
    cam.localPosition = {1.0f, 0.5f, -10};
    cam.Add<Camera>().backgroundColor = {0.16f, 0.15f, 0.24f, 1};
    Object& hero = scene.NewObject("Hero");
    hero.localPosition = {2.2f, -2.4f, 0};
    auto& heroSprite = hero.Add<SpriteRenderer>();
    heroSprite.sprite = pic("rank_07");
    heroSprite.size = {2.4f, 2.4f};
    heroSprite.pivot = {0.5f, 0};
    Object& crate = scene.NewObject("Crate");
    crate.localPosition = {4.2f, -2.6f, 1};
    // Turned and mirrored at once, about the middle of its bottom edge, so a mistake in the order
    // of the two shows.
    crate.localRotation = 12;
    auto& crateSprite = crate.Add<SpriteRenderer>();
    crateSprite.sprite = pic("case");
    crateSprite.size = {1.6f, 1.6f};
    crateSprite.pivot = {0.5f, 0};
    crateSprite.flipX = true;
    Object& burst = scene.NewObject("Burst");
    burst.localPosition = {3.4f, 0.6f, 0};
    auto& fx = burst.Add<ParticleEffect>();
    fx.count = 40;
    // The burst is played here by hand, so it must not play again when the scene starts. Particles
    // all begin on the object's position; stepping 0.18 seconds spreads them out before the first
    // frame.
    fx.playOnStart = false;
    fx.Play();
    fx.Step(0.18f);

    // The UI canvas.
    Object& root = scene.NewObject("Canvas");
    root.Add<Canvas>();

    // Row 1: horizontal, vertical and radial fills at 0, 0.25, 0.625 and 1.
    const float fills[] = {0, 0.25f, 0.625f, 1};
    // Each pass uses one fill amount for three shapes: a bar 44 further along y, an upright fill
    // 44 further along x and a radial cover 92 further along x. The ends 0 and 1 show that nothing
    // and everything is drawn.
    for (int i = 0; i < 4; ++i) {
        Object& frame = Widget(scene, root, "BarFrame" + std::to_string(i), {0, 0},
                               {150, 40 + 44.0f * float(i)}, {260, 34});
        AddImage(frame, pic("bar_frame"));
        // Centred in a 260 by 34 frame, this leaves a border of 6 on each side. A fill of 0.25
        // shows 62 of the 248 units.
        Object& fill = Widget(scene, frame, "BarFill", {0.5f, 0.5f}, {0, 0}, {248, 22});
        Image& img = AddImage(fill, pic("bar_fill"), {0.91f, 0.27f, 0.23f, 1});
        // No fill method is set here, so the bar relies on the default one being horizontal.
        img.type = Image::Type::Filled;
        img.fillAmount = fills[i];

        Object& v = Widget(scene, root, "VFill" + std::to_string(i), {0, 0}, {320 + 44.0f * float(i), 106},
                           {34, 150});
        Image& back = AddImage(v, nullptr, {0.14f, 0.12f, 0.21f, 1});
        (void)back;
        Object& vf = Widget(scene, v, "Fill", {0.5f, 0.5f}, {0, 0}, {26, 142});
        Image& vimg = AddImage(vf, nullptr, {0.23f, 0.53f, 0.91f, 1});
        vimg.type = Image::Type::Filled;
        vimg.fillMethod = Image::FillMethod::Vertical;
        vimg.fillAmount = fills[i];

        Object& icon =
            Widget(scene, root, "Radial" + std::to_string(i), {0, 0}, {530 + 92.0f * float(i), 80}, {84, 84});
        AddImage(icon, pic("star"));
        Object& cover = Widget(scene, icon, "Reload", {0.5f, 0.5f}, {0, 0}, {84, 84});
        // A dark, partly clear layer over the star, so the picture stays visible beneath it. At
        // 0.625 it covers 225 of the 360 degrees.
        Image& cimg = AddImage(cover, nullptr, {0, 0, 0, 0.6f});
        cimg.type = Image::Type::Filled;
        cimg.fillMethod = Image::FillMethod::Radial360;
        cimg.fillAmount = fills[i];
    }
    // Closed-card covers over icons, filled as 1 - 0.25 × cards.
    for (int i = 0; i < 4; ++i) {
        Object& card =
            Widget(scene, root, "Card" + std::to_string(i), {0, 0}, {530 + 92.0f * float(i), 176}, {84, 84});
        AddImage(card, pic(i % 2 ? "icon_profile" : "icon_music"));
        Object& cover = Widget(scene, card, "Cover", {0.5f, 0.5f}, {0, 0}, {84, 84});
        Image& c = AddImage(cover, pic("card_cover"));
        c.type = Image::Type::Filled;
        c.fillMethod = Image::FillMethod::Vertical;
        c.fillOrigin = 1;
        // The four covers come to 0.75, 0.5, 0.25 and 0, so the last icon is fully uncovered.
        c.fillAmount = 1 - 0.25f * float(i + 1);
    }

    // Buttons: normal, held, disabled.
    const char* labels[] = {"Play", "Held", "Disabled"};
    for (int i = 0; i < 3; ++i) {
        Object& b = Widget(scene, root, std::string("Button") + labels[i], {0, 0},
                           {120, 250 + 64.0f * float(i)}, {200, 56});
        Image& img = AddImage(b, pic("button"));
        Button& button = b.Add<Button>();
        // The button points at its own image, so the image has to be added before it.
        button.targetGraphic = &img;
        if (i == 1)
            button.SetHeld(true);
        if (i == 2)
            button.interactable = false;
        Text& t = AddText(scene, b, "Label", labels[i], 26);
        t.color = {0.11f, 0.1f, 0.16f, 1};
        t.bold = true;
    }

    // Switches on and off: a track and a knob that shows while on.
    for (int i = 0; i < 2; ++i) {
        Object& sw = Widget(scene, root, i ? "SoundsToggleOff" : "SoundsToggleOn", {0, 0},
                            {300, 260 + 60.0f * float(i)}, {96, 48});
        Image& track = AddImage(sw, pic("panel_dark"));
        Object& knob = Widget(scene, sw, "Knob", {0.5f, 0.5f}, {0, 0}, {96, 48});
        Image& on = AddImage(knob, pic("button_green"));
        Toggle& t = sw.Add<Toggle>();
        t.graphic = &on;
        t.targetGraphic = &track;
        t.isOn = i == 0;
        // The negative offset from the left edge places the icon outside the switch, beside the
        // track.
        Object& icon = Widget(scene, sw, "Icon", {0, 0.5f}, {-30, 0}, {44, 44});
        AddImage(icon, pic("icon_sound"));
    }

    // A focused text input with a Cyrillic name, and an empty one with its placeholder.
    for (int i = 0; i < 2; ++i) {
        Object& field = Widget(scene, root, i ? "EmptyInput" : "NameInputField", {0, 0},
                               {200, 460 + 58.0f * float(i)}, {360, 50});
        Image& bg = AddImage(field, pic("panel_light"));
        Text& shown = AddText(scene, field, "Text", "", 26, Align::Left);
        shown.color = {0.11f, 0.1f, 0.16f, 1};
        Text& hint = AddText(scene, field, "Placeholder", "Введите имя…", 26, Align::Left);
        hint.color = {0.45f, 0.43f, 0.5f, 1};
        InputField& in = field.Add<InputField>();
        in.textComponent = &shown;
        in.placeholder = &hint;
        in.targetGraphic = &bg;
        in.caretColor = {0.11f, 0.1f, 0.16f, 1};
        // The name below has 10 characters but takes 17 bytes in UTF-8, so it is within 16 only if
        // characters are counted.
        in.characterLimit = 16;
        if (i == 0) {
            in.SetTextWithoutNotify("Дмитрий_42");
            in.Focus();
        }
        // Called for both fields after text and focus are settled, so that the text and
        // placeholder shown match the field's state.
        in.SyncDisplay();
    }

    // Texts: markup, line breaks, wrapping, English and Russian.
    Object& panel = Widget(scene, root, "TextPanel", {1, 0}, {-230, 200}, {420, 330});
    AddImage(panel, pic("panel"));
    // Covers bold nested inside a colour, forced breaks beside wrapped ones, and a coloured run
    // long enough to continue on another line, where the colour has to carry over.
    AddText(scene, panel, "Markup",
            "You won! <color=#5cc85a>+11 XP</color>\nCards: <color=#ffd23f>3 / 4</color>\n"
            "Вы победили! <color=#e8443a>Урон <b>15</b></color>\n"
            "A long line that has to wrap between words inside the panel, and a <color=#7fe3ff>coloured "
            "part that wraps too</color>.\nРусский текст тоже переносится по словам внутри панели.",
            22, Align::TopLeft);
    Object& literal = Widget(scene, root, "Literal", {1, 0}, {-230, 400}, {420, 40});
    Text& lit = AddText(scene, literal, "Name", "<color=#ff0000>Hacker</color>", 22, Align::Center);
    // With markup off, the tags must appear as plain characters and colour nothing.
    lit.richText = false;

    // A layout group of icon buttons and a grid of rank badges.
    Object& row = Widget(scene, root, "IconRow", {0.5f, 1}, {0, -60}, {560, 84});
    auto& h = row.Add<HorizontalLayoutGroup>();
    h.spacing = 12;
    h.childAlignment = Align::Center;
    for (const char* name :
         {"icon_settings", "icon_sound", "icon_music", "icon_back", "icon_help", "icon_profile"}) {
        // Position and anchor are left at zero because the group places its children. Six buttons
        // of 76 and five gaps of 12 take 516 of the 560 units, which leaves 22 at each end when
        // centred.
        Object& b = Widget(scene, row, name, {0, 0}, {0, 0}, {76, 76});
        Image& img = AddImage(b, pic(name));
        b.Add<Button>().targetGraphic = &img;
    }
    Object& grid = Widget(scene, root, "Ranks", {1, 1}, {-230, -120}, {420, 170});
    auto& g = grid.Add<GridLayoutGroup>();
    g.cellSize = {76, 76};
    g.spacing = {8, 8};
    // Ten badges at five to a row make two rows: 5 × 76 + 4 × 8 = 412 wide and 2 × 76 + 8 = 160
    // high, inside 420 by 170.
    g.constraintCount = 5;
    g.childAlignment = Align::Center;
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "rank_%02d", i);
        // The size of 10 is only a starting value; the grid's cells decide the real one.
        Object& r = Widget(scene, grid, name, {0, 0}, {0, 0}, {10, 10});
        AddImage(r, pic(name)).preserveAspect = true;
    }

    // A scroll list clipped to its viewport, scrolled part-way.
    Object& view = Widget(scene, root, "List", {0, 1}, {150, -110}, {240, 150});
    AddImage(view, nullptr, {0.1f, 0.09f, 0.15f, 1});
    ScrollRect& scroll = view.Add<ScrollRect>();
    Object& content = Widget(scene, view, "Content", {0, 0}, {0, 0}, {240, 10});
    // Anchored to both sides, the content takes its width from the viewport, and sizeDelta.x is
    // added to that. Left at 240 it would make the content 480 wide instead of 240.
    content.Get<RectTransform>()->anchorMax = {1, 0};
    content.Get<RectTransform>()->sizeDelta.x = 0;
    auto& v = content.Add<VerticalLayoutGroup>();
    v.spacing = 6;
    v.padding = {6, 6, 6, 6};
    v.childControlWidth = true;
    // The height of 10 given above is replaced by that of the rows: 8 × 40 + 7 × 6 + 12 of padding
    // = 374. That is 224 more than the viewport's 150, so there is something to scroll and clip.
    v.fitToContent = true;
    for (int i = 0; i < 8; ++i) {
        Object& slot = Widget(scene, content, "Slot" + std::to_string(i), {0, 0}, {0, 0}, {100, 40});
        AddImage(slot, pic("panel"), i % 2 ? Color{0.8f, 0.85f, 1, 1} : Color{});
        AddText(scene, slot, "Name", std::to_string(i + 1) + ". Игрок " + std::to_string(100 - i * 7), 20,
                Align::Left);
    }
    scroll.content = content.Get<RectTransform>();
    scroll.scrollPosition = 0.4f;

    // A case and a lock, one popped by an animation's scale and turned.
    Object& caseObj = Widget(scene, root, "Case", {0.5f, 0.5f}, {-40, 150}, {110, 110});
    AddImage(caseObj, pic("case"));
    // The scale enlarges the drawing to 126.5 units while the rectangle stays 110.
    caseObj.localScale = {1.15f, 1.15f, 1};
    Object& lock = Widget(scene, root, "Lock", {0.5f, 0.5f}, {90, 150}, {90, 90});
    AddImage(lock, pic("lock"));
    lock.localRotation = -15;
}

}  // namespace dh::test
