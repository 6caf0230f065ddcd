/*
 * Turns a scene into a list of drawing commands in window pixels, then carries that list out,
 * either straight into a 32-bit surface in memory or through SDL's renderer. Draw is the entry: it
 * collects the state that controls impose on their graphics, lists the frame, and lists it again
 * if pictures had to be made first. The clip stack, the looks, the carets and the particle sets
 * are shared by the listing methods and hold for one frame. The finished list is kept as the
 * previous one, so that the next frame can redraw just what changed, or nothing at all. Commands
 * run from back to front, and both ways of drawing keep that order.
 */
#include "platform/backend/sdl/SdlSceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend/sdl/SdlTextCache.h"
#include "platform/backend/sdl/SvgRasterCache.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"
#include "platform/world/Camera.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {

// The narrowest a text is drawn to stay inside its box, as a share of its drawn width.
constexpr float kMostSqueeze = 0.9f;

// Clamped before scaling, so colours above 1 or below 0 saturate instead of wrapping round. Halves
// round up: 0.5 gives 127.5 and so 128.
Uint8 Byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
PixelColor ToPixel(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// The length of (a, b): turning the map does not alter it, and a mirrored map gives the same
// positive value as a plain one.
float ScaleX(const UiAffine& m) {
    return std::sqrt(m.a * m.a + m.b * m.b);
}
float ScaleY(const UiAffine& m) {
    return std::sqrt(m.c * m.c + m.d * m.d);
}

// Two triangles covering r, with texture coordinates over uv.
void PushQuad(std::vector<UiVertex>& out, UiRect r, UiRect uv) {
    UiVertex tl{{r.x, r.y}, {uv.x, uv.y}}, tr{{r.x + r.w, r.y}, {uv.x + uv.w, uv.y}};
    UiVertex br{{r.x + r.w, r.y + r.h}, {uv.x + uv.w, uv.y + uv.h}},
        bl{{r.x, r.y + r.h}, {uv.x, uv.y + uv.h}};
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// Axis-aligned without mirroring: such quads are copied as rectangles, pixel for pixel.
bool Upright(const UiAffine& m) {
    // A quarter turn fails here too, since its a and d are 0, and so is drawn as triangles.
    return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d > 0;
}

// The clamp keeps huge coordinates within int, and leaves room for the difference of two results:
// at most 2e8.
int Round(float v) {
    return int(std::lround(std::clamp(v, -1e8f, 1e8f)));
}

// Rounds the corners and not the size, so that two rectangles sharing an edge meet on the same
// pixel with neither gap nor overlap. From 10.4 to 20.6 becomes 10 to 21, 11 pixels wide.
PixelRect Snap(Vec2 p0, Vec2 p1) {
    return {Round(p0.x), Round(p0.y), Round(p1.x), Round(p1.y)};
}

SDL_Rect ToSdl(const PixelRect& r) {
    return {r.x0, r.y0, r.Width(), r.Height()};
}

// The right-hand factor applies first: canvas units are scaled to pixels, then moved to the
// viewport's corner. ListObject multiplies parent by child in the same order.
UiAffine WindowMap(const Letterbox& box) {
    UiRect v = box.Viewport();
    return UiAffine::Translate({v.x, v.y}) * UiAffine::Scale({box.Scale(), box.Scale()});
}

}  // namespace

// The caches are held by reference and must outlive this object. The renderer and the target are
// borrowed as well: the destructor frees neither.
SdlSceneRenderer::SdlSceneRenderer(SDL_Renderer* renderer, SvgRasterCache& pictures, SdlTextCache& texts,
                                   SDL_Surface* target, bool redrawEverything)
    : renderer_(renderer),
      target_(target),
      pictures_(pictures),
      texts_(texts),
      redrawEverything_(redrawEverything) {}

// The two helper textures belong to the renderer that made them, so this must run before that
// renderer is destroyed.
SdlSceneRenderer::~SdlSceneRenderer() {
    if (dot_)
        SDL_DestroyTexture(dot_);
    if (white_)
        SDL_DestroyTexture(white_);
}

// Reads output_, so Draw has to set that first. The surface must match the output exactly in size,
// because commands carry window pixels and are not scaled afterwards.
bool SdlSceneRenderer::Software() const {
    // X-R-G-B (a window's own surface) too: every pixel we write is opaque.
    const bool argb = target_ && (target_->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                                  target_->format->format == SDL_PIXELFORMAT_RGB888);
    return argb && target_->w == output_.x1 && target_->h == output_.y1 && !SDL_MUSTLOCK(target_);
}

// ---- listing a frame ------------------------------------------------------------------------

void SdlSceneRenderer::PushClip(const UiRect& r) {
    // Each entry is already cut by the one below it, so a nested clip can only shrink. With a top
    // from x 0 to 100, a view from 80 to 150 becomes x 80, width 20. Views that do not meet get a
    // size of 0, not a negative one.
    UiRect clip = r;
    if (!clips_.empty()) {
        const UiRect& top = clips_.back();
        float x0 = std::max(clip.x, top.x), y0 = std::max(clip.y, top.y);
        float x1 = std::min(clip.x + clip.w, top.x + top.w), y1 = std::min(clip.y + clip.h, top.y + top.h);
        clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(clip);
    // The stack stays in fractions and just this copy is rounded, so rounding does not pile up
    // with nesting.
    clip_ = PixelRect{Round(clip.x), Round(clip.y), Round(clip.x + clip.w), Round(clip.y + clip.h)}.Intersect(
        output_);
}

// Needs a matching PushClip before it: the stack must not be empty.
void SdlSceneRenderer::PopClip() {
    clips_.pop_back();
    if (clips_.empty()) {
        clip_ = output_;
        return;
    }
    // Pushing the former top again recomputes clip_ from it. It was already cut by the entry
    // below, so cutting it once more leaves its area as it was.
    UiRect top = clips_.back();
    clips_.pop_back();
    PushClip(top);
}

// On false, out is left untouched. On true, the raster may have another size than the one asked
// for, so callers compare width and height before copying pixel for pixel.
bool SdlSceneRenderer::Source(const Picture& picture, int width, int height, bool mirrored, DrawSource& out) {
    SvgRasterCache::Raster raster;
    if (!pictures_.Get(picture, width, height, mirrored, raster))
        return false;
    out.pixels = raster.pixels;
    out.texture = raster.texture;
    out.width = raster.width;
    out.height = raster.height;
    out.opaque = raster.opaque;
    out.inner = raster.inner;
    out.visible = raster.visible;
    out.rows = raster.rows;
    out.serial = raster.serial;
    return true;
}

std::uint8_t SdlSceneRenderer::RolesOf(Component& component) {
    // Asked of every component twice a frame: a look-up by class instead of six casts.
    const std::type_info* type = &typeid(component);
    // What a class can be cast to does not change while the program runs, so the first answer for
    // a class serves all its later objects.
    if (auto it = roles_.find(type); it != roles_.end())
        return it->second;
    Component* p = &component;
    // The casts also accept derived classes, so a subclass of Image carries IsImage. ListObject
    // relies on these bits when it uses static_cast without a check of its own.
    std::uint8_t roles =
        (dynamic_cast<Image*>(p) ? IsImage : 0) | (dynamic_cast<Text*>(p) ? IsText : 0) |
        (dynamic_cast<ScrollRect*>(p) ? IsScrollRect : 0) | (dynamic_cast<Button*>(p) ? IsButton : 0) |
        (dynamic_cast<Toggle*>(p) ? IsToggle : 0) | (dynamic_cast<InputField*>(p) ? IsInputField : 0) |
        (dynamic_cast<Canvas*>(p) ? IsCanvas : 0);
    roles_.emplace(type, roles);
    return roles;
}

// Runs over the whole tree before listing starts, because a control may sit anywhere in relation
// to the graphic it governs, even after it in drawing order.
void SdlSceneRenderer::CollectLooks(Object& o) {
    if (!o.ActiveSelf())
        return;
    for (const auto& c : o.Components()) {
        if (!c->Enabled())
            continue;
        Component* p = c.get();
        std::uint8_t roles = RolesOf(*p);
        if (roles & IsButton) {
            auto* b = dynamic_cast<Button*>(p);
            if (b->targetGraphic)
                looks_[b->targetGraphic].tint = looks_[b->targetGraphic].tint * b->CurrentTint();
        } else if (roles & IsToggle) {
            auto* t = dynamic_cast<Toggle*>(p);
            // An unticked toggle hides its mark altogether; the tint below concerns its other
            // graphic and depends on interactable, not on isOn.
            if (t->graphic && !t->isOn)
                looks_[t->graphic].hidden = true;
            if (t->targetGraphic && !t->interactable) {
                looks_[t->targetGraphic].tint = looks_[t->targetGraphic].tint * t->disabledColor;
            }
        } else if (roles & IsInputField) {
            auto* f = dynamic_cast<InputField*>(p);
            if (f->targetGraphic && !f->interactable) {
                looks_[f->targetGraphic].tint = looks_[f->targetGraphic].tint * f->disabledColor;
            }
            // Keyed by the text and not by the field, since ListText has just the text at hand
            // when it looks for a caret.
            if (f->Focused() && f->textComponent)
                carets_[f->textComponent] = f;
        }
    }
    for (int i = 0; i < o.ChildCount(); ++i)
        CollectLooks(*o.Child(i));
}

// A null scene is allowed and gives an empty screen. Afterwards parts_ holds the rectangles that
// were redrawn and redrawn_ their total area; both are empty or 0 when the frame was the same as
// the last one.
void SdlSceneRenderer::Draw(Scene* scene, int outputWidth, int outputHeight, bool caretOn) {
    caretOn_ = caretOn;
    output_ = {0, 0, std::max(0, outputWidth), std::max(0, outputHeight)};
    Letterbox box(Canvas::ReferenceSize(), float(outputWidth), float(outputHeight));
    if (scene) {
        pictures_.BeginFrame();
        texts_.BeginFrame();
        LayoutSystem::Rebuild(*scene);
        // These maps are keyed by component addresses, so entries from an earlier frame could
        // match a new object at a reused address. They are filled once here and serve both
        // listings below.
        looks_.clear();
        carets_.clear();
        particles_.clear();
        canvases_ = UiInput::CanvasesInDrawOrder(*scene);
        for (Canvas* c : canvases_)
            CollectLooks(c->GetObject());
    }
    // Pictures the frame lacks are noted first and drawn together, then the frame is listed
    // again with them.
    list_.Clear();
    list_.SetTarget(output_.x1, output_.y1);
    // Stays on through the second listing as well, so a picture missed there does not start a
    // third round within this frame.
    pictures_.DeferMisses(true);
    if (scene)
        List(*scene, box);
    if (pictures_.DrawDeferred() > 0 && scene) {
        list_.Clear();
        List(*scene, box);
    }
    pictures_.DeferMisses(false);
    if (!scene) {
        // An empty screen: black bars round the camera's default background.
        Camera fallback;
        list_.Fill(output_, output_, {0, 0, 0, 255});
        UiRect v = box.Viewport();
        PixelColor bg = ToPixel(fallback.backgroundColor);
        // The camera's alpha is ignored: the background is the bottom layer of the viewport and
        // must cover what the surface held before.
        bg.a = 255;
        list_.Fill(output_, Snap({v.x, v.y}, {v.x + v.w, v.y + v.h}), bg);
    }

    const bool software = Software();
    if (software) {
        // A picture not drawn by DrawParts is not one this frame can build on.
        if (redrawEverything_ || !previousInTarget_ || !damage_.Between(previous_, list_, parts_))
            parts_.assign(1, output_);
        // Here parts_ holds either the areas that differ from the previous list or the whole
        // output as one rectangle.
        DrawParts(parts_);
    } else if (!redrawEverything_ && list_.SameAs(previous_)) {
        // The picture shown already is this frame's: nothing to draw, nothing to present.
        parts_.clear();
        // Reached when both lists agree and the renderer would otherwise draw: the zero area goes
        // with the empty parts_.
        redrawn_ = 0;
    } else {
        // The renderer's path knows no partial redraw: one changed command repaints the whole
        // output.
        DrawWithRenderer();
        parts_.assign(1, output_);
        redrawn_ = output_.Area();
    }
    // A frame drawn through the renderer leaves older pixels in the target. If the output size
    // stops matching the target for one frame and then matches again, this flag forces a full
    // redraw instead of patching that older picture.
    previousInTarget_ = software;
    // The swap hands this frame's commands over for the next comparison; the older list lands in
    // list_ and is cleared at the start of the next Draw.
    previous_.Swap(list_);
}

void SdlSceneRenderer::Invalidate() {
    // With nothing to compare against, a next frame that has commands cannot be taken for the one
    // already shown.
    previous_.Clear();
}

// May run twice in one frame, so it resets the clip state itself and leaves the stack empty at its
// end.
void SdlSceneRenderer::List(Scene& scene, const Letterbox& box) {
    clips_.clear();
    clip_ = output_;
    // Black bars, then the camera's background over the canvas.
    list_.Fill(output_, output_, {0, 0, 0, 255});
    PushClip(box.Viewport());
    Camera fallback;
    Camera* camera = scene.Find<Camera>();
    // One camera is looked up. If that one is disabled, the defaults of a fresh Camera apply and
    // no other camera is searched for.
    if (camera && !camera->Enabled())
        camera = nullptr;
    const Camera& cam = camera ? *camera : fallback;
    PixelColor bg = ToPixel(cam.backgroundColor);
    bg.a = 255;
    UiRect v = box.Viewport();
    list_.Fill(clip_, Snap({v.x, v.y}, {v.x + v.w, v.y + v.h}), bg);

    const std::vector<Canvas*>& canvases = canvases_;
    // Relies on canvases_ being sorted by rising order. With orders -5, -1, 0 and 3, the first two
    // go beneath the world, and 0 and 3 go over it; i carries on where the first loop stopped.
    std::size_t i = 0;
    for (; i < canvases.size() && canvases[i]->sortingOrder < 0; ++i)
        ListCanvas(*canvases[i], box);
    ListWorld(scene, box);
    for (; i < canvases.size(); ++i)
        ListCanvas(*canvases[i], box);
    PopClip();
}

void SdlSceneRenderer::ListCanvas(Canvas& canvas, const Letterbox& box) {
    // Canvases are laid out in reference units whatever the window's size; all scaling to the
    // window sits in the map.
    ListObject(canvas.GetObject(), WindowMap(box), Canvas::ReferenceSize());
}

// Lists the object's own components first and its children after them, so children appear on top.
// The map m takes this object's rectangle, from (0, 0) to size, to window pixels.
void SdlSceneRenderer::ListObject(Object& o, const UiAffine& m, Vec2 size) {
    bool clips = false;
    for (const auto& c : o.Components()) {
        Component* p = c.get();
        if (!p->Enabled())
            continue;
        std::uint8_t roles = RolesOf(*p);
        if (roles & IsImage)
            ListImage(*static_cast<Image*>(p), m, size);
        else if (roles & IsText)
            ListText(*static_cast<Text*>(p), m, size);
        else if (roles & IsScrollRect)
            clips = true;
    }
    // Pushed after the object's own components are listed, so the view's own image is not cut by
    // it. A clip is always upright: a turned view clips to the box around it. The matching PopClip
    // below must run before returning to the parent.
    if (clips)
        PushClip(m.Bounds(size));
    for (int i = 0; i < o.ChildCount(); ++i) {
        Object& child = *o.Child(i);
        if (!child.ActiveSelf())
            continue;
        // A nested canvas draws in its own turn.
        bool canvas = false;
        for (const auto& c : child.Components())
            canvas |= (RolesOf(*c) & IsCanvas) != 0;
        if (canvas)
            continue;
        Vec2 childSize;
        // ObjectToParent also writes childSize, which the child's subtree then needs as its
        // parent's size.
        UiAffine cm = m * RectTransform::ObjectToParent(child, size, childSize);
        ListObject(child, cm, childSize);
    }
    if (clips)
        PopClip();
}

// Moves the mesh into window pixels and lists it in one colour under the current clip. A null
// source means plain colour.
void SdlSceneRenderer::ListMesh(const std::vector<UiVertex>& mesh, const UiAffine& m,
                                const DrawSource* source, Color color) {
    corners_.clear();
    for (const UiVertex& v : mesh) {
        Vec2 p = m.Apply(v.position);
        corners_.push_back({p.x, p.y, v.uv.x, v.uv.y});
    }
    list_.Triangles(clip_, source, corners_.data(), corners_.size(), ToPixel(color));
}

// Upright pictures become a copy, a stretch or a fill of whole pixels. Turned, mirrored and partly
// filled radial ones go through a triangle mesh further down.
void SdlSceneRenderer::ListImage(const Image& image, const UiAffine& m, Vec2 size) {
    Color color = image.color;
    if (auto it = looks_.find(&image); it != looks_.end()) {
        if (it->second.hidden)
            return;
        color = color * it->second.tint;
    }
    // An alpha below about 0.00196 rounds to byte 0, so what is dropped here would hardly change a
    // pixel.
    if (color.a <= 0.002f)
        return;
    UiRect area = ImageMesh::DrawnArea(image, size);
    bool radial = image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360 &&
                  image.ShownFill() < 1;
    if (Upright(m) && !radial) {
        // The whole picture is snapped before the fill cuts it. The raster is therefore asked for
        // at one size while a bar fills, and does not have to be made anew at each step.
        PixelRect whole = Snap(m.Apply({area.x, area.y}), m.Apply({area.x + area.w, area.y + area.h}));
        if (whole.Empty())
            return;
        // The part shown, as fractions of the picture.
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (image.type == Image::Type::Filled) {
            float fill = image.ShownFill();
            if (fill <= 0)
                return;
            // Origin 1 keeps the right-hand side when horizontal and the top when vertical. A fill
            // of 0.25 from the right shows u from 0.75 to 1; from the bottom it shows v from 0.75
            // to 1.
            if (image.fillMethod == Image::FillMethod::Horizontal) {
                if (image.fillOrigin == 1)
                    u0 = 1 - fill;
                else
                    u1 = fill;
            } else if (image.fillMethod == Image::FillMethod::Vertical) {
                if (image.fillOrigin == 1)
                    v1 = fill;
                else
                    v0 = 1 - fill;
            }
        }
        // Rounds both ends as distances from the same start, so complementary shares meet on one
        // pixel. For 101 pixels from 0.25 to 1, the ends are 25 and 101, giving a width of 76.
        auto part = [](int start, int length, float a, float b) {
            int p0 = start + int(std::lround(a * float(length))),
                p1 = start + int(std::lround(b * float(length)));
            return std::make_pair(p0, p1 - p0);
        };
        auto [dx, dw] = part(whole.x0, whole.Width(), u0, u1);
        auto [dy, dh] = part(whole.y0, whole.Height(), v0, v1);
        // A small fill can round to nothing: 0.004 of 100 pixels is 0.4, hence 0.
        if (dw <= 0 || dh <= 0)
            return;
        PixelRect dst{dx, dy, dx + dw, dy + dh};
        // Scrolled out of its view or off the screen: no raster needed.
        if (dst.Intersect(clip_).Empty())
            return;
        PixelColor c = ToPixel(color);
        DrawSource source;
        if (image.sprite && Source(*image.sprite, whole.Width(), whole.Height(), false, source)) {
            if (source.width == whole.Width() && source.height == whole.Height()) {
                // The raster matches the whole rectangle pixel for pixel, so the cut-off part of
                // the picture is simply an offset into it.
                list_.Copy(clip_, source, dx - whole.x0, dy - whole.y0, dst, c);
            } else {
                // A stand-in raster while the size settles.
                float kx = float(source.width) / float(whole.Width()),
                      ky = float(source.height) / float(whole.Height());
                // The shown part is converted to the raster's own pixels. For a raster 50 wide on
                // a rectangle 100 wide, kx is 0.5, and a part starting at 25 and 75 wide reads
                // from 12.5 over a width of 37.5.
                list_.Stretch(clip_, source, float(dx - whole.x0) * kx, float(dy - whole.y0) * ky,
                              float(dw) * kx, float(dh) * ky, dst, c);
            }
            return;
        }
        // A picture still being read shows nothing yet, not the plain colour of one that has no art.
        if (image.sprite && pictures_.StillReading(*image.sprite))
            return;
        list_.Fill(clip_, dst, c);
        return;
    }
    mesh_.clear();
    ImageMesh::Build(image, size, mesh_);
    if (mesh_.empty())
        return;
    // The mesh lies in the widget's rectangle: none of it shows when that lies outside the clip.
    UiRect b = m.Bounds(size);
    // Widened by one pixel on each side, since rounding could otherwise cut off an edge that still
    // touches the clip.
    if (!PixelRect{Round(b.x) - 1, Round(b.y) - 1, Round(b.x + b.w) + 1, Round(b.y + b.h) + 1}.Overlaps(
            clip_))
        return;
    DrawSource source;
    bool textured = false;
    if (image.sprite) {
        // Measured along the picture's own sides and not from its bounds, which grow when it
        // turns. A square of 100 units at scale 1.5, turned by 45 degrees, asks for 150 pixels,
        // though its bounds are about 212 wide.
        int w = int(std::lround(area.w * ScaleX(m))), h = int(std::lround(area.h * ScaleY(m)));
        textured = Source(*image.sprite, w, h, false, source);
        if (!textured && pictures_.StillReading(*image.sprite))
            return;
    }
    ListMesh(mesh_, m, textured ? &source : nullptr, color);
}

// Asks the cache for a block of pixels at a whole font size, places it in the box by its
// alignment, and adds the caret if a focused field owns this text.
void SdlSceneRenderer::ListText(const Text& text, const UiAffine& m, Vec2 size) {
    auto caretIt = carets_.find(&text);
    const InputField* caretOwner = caretIt != carets_.end() ? caretIt->second : nullptr;
    // A fully transparent text still continues when it owns a caret, because the caret has its own
    // colour.
    if (text.color.a <= 0.002f && !caretOwner)
        return;
    float fontSize = std::max(1.0f, text.fontSize);
    int pixelSize = int(std::lround(fontSize * ScaleY(m)));
    if (pixelSize < 2)
        return;
    // The font size was rounded, so the true ratio is taken from the result. Size 20 at scale 1.53
    // gives 30.6, so 31 pixels and a ratio of 1.55. Dividing block pixels by this ratio gives
    // canvas units again.
    float pixelScale = float(pixelSize) / fontSize;

    SdlTextCache::Request request;
    // The spans are given full opacity and the real alpha is applied when drawing, so a text that
    // fades keeps making the same request.
    request.spans =
        TextMarkup::Parse(text.text, text.richText, {text.color.r, text.color.g, text.color.b, 1}, text.bold);
    request.pixelSize = pixelSize;
    // This width is in block pixels, while layoutWrapWidth below is in canvas units: a box 200
    // wide at a ratio of 1.55 gives 310 here.
    request.wrapWidth = text.wrap ? std::max(1.0f, size.x * pixelScale) : 0;
    // Broken into lines as TextFit measures it.
    request.layoutPixelSize = std::max(2, int(std::lround(fontSize)));
    request.layoutWrapWidth = std::max(1.0f, size.x);
    request.alignX = AlignX(text.alignment);
    request.lineSpacing = text.lineSpacing;
    const SdlTextCache::Block& block = texts_.Get(request);

    // Fitted at its own size, a text drawn at another can come out a few pixels wider than its box
    // (hinting rounds each glyph differently): it is narrowed to the box then, so that a text that
    // fits its box in the reference canvas stays inside it on a phone's screen too. One wider by
    // more than that does not fit anywhere and is left for the overflow check to report.
    float widest = 0;
    for (float w : block.lineWidths)
        widest = std::max(widest, w / pixelScale);
    float squeeze = 1.0f;
    // In a box 100 wide, a line of 105 is narrowed by 0.952, while one of 115 would need 0.87 and
    // keeps its width. A line of 100.8 is within the one unit of tolerance.
    if (pixelSize != request.layoutPixelSize && widest > size.x + 1 && size.x / widest >= kMostSqueeze)
        squeeze = size.x / widest;
    float bw = float(block.width) / pixelScale * squeeze, bh = float(block.height) / pixelScale;
    // A block wider than its box gives a negative difference, so a centred text spills out equally
    // on both sides.
    float x = (size.x - bw) * AlignX(text.alignment);
    float y = (size.y - bh) * AlignY(text.alignment);
    if (texts_.Drawn(block) && text.color.a > 0.002f) {
        DrawSource source;
        source.pixels = block.pixels.empty() ? nullptr : block.pixels.data();
        source.texture = block.texture;
        source.width = block.width;
        source.height = block.height;
        source.serial = block.serial;
        // The red, green and blue are already in the block's pixels, so the tint carries alpha
        // alone; tinting with the text's colour would apply it twice.
        PixelColor tint{255, 255, 255, ToPixel(text.color).a};
        // Rounding the font size leaves a small mismatch that is accepted: 1.53 against 1.55 is
        // off by 0.013. Size 10 at scale 0.25 becomes 3 pixels, a ratio of 0.3; that is off by
        // 0.17, so the block is scaled as a mesh.
        if (squeeze == 1.0f && Upright(m) && std::fabs(ScaleX(m) / pixelScale - 1) < 0.1f &&
            std::fabs(ScaleY(m) / pixelScale - 1) < 0.1f) {
            // Drawn pixel for pixel: the block was made at this size.
            Vec2 p = m.Apply({x, y});
            // Just the origin is rounded; the block's own size is added to it, so source and
            // destination have equal sizes, as a copy needs.
            int px = Round(p.x), py = Round(p.y);
            list_.Copy(clip_, source, 0, 0, {px, py, px + block.width, py + block.height}, tint);
        } else {
            mesh_.clear();
            PushQuad(mesh_, {x, y, bw, bh}, {0, 0, 1, 1});
            ListMesh(mesh_, m, &source, {1, 1, 1, text.color.a});
        }
    }
    if (caretOwner && caretOn_) {
        float caretH = fontSize * 1.15f;
        float cx, cy;
        // An empty text has no line to follow, so the caret goes where the alignment would put the
        // text. Otherwise it stands after the end of the last line, and the same squeeze is
        // applied to keep it beside the narrowed glyphs.
        if (block.lineWidths.empty()) {
            cx = size.x * AlignX(text.alignment);
            cy = (size.y - caretH) * AlignY(text.alignment);
        } else {
            std::size_t last = block.lineWidths.size() - 1;
            cx = x + (block.lineOffsets[last] + block.lineWidths[last]) / pixelScale * squeeze + 1;
            cy = y + block.lineHeight * float(last) / pixelScale;
            caretH = std::min(caretH, bh);
        }
        mesh_.clear();
        // The width grows with the font but not below 2 units: size 40 gives 3.2, and sizes under
        // 25 give 2.
        float w = std::max(2.0f, fontSize * 0.08f);
        PushQuad(mesh_, {cx, cy, w, caretH}, {0, 0, 0, 0});
        ListMesh(mesh_, m, nullptr, caretOwner->caretColor);
    }
}

// Sprites and particle effects are sorted together in one list, so an effect can lie between two
// sprites.
void SdlSceneRenderer::ListWorld(Scene& scene, const Letterbox& box) {
    struct Item {
        int order;
        float z;
        int sequence;
        const SpriteRenderer* sprite;
        const ParticleEffect* effect;
    };
    std::vector<Item> items;
    int sequence = 0;
    for (SpriteRenderer* s : scene.FindAll<SpriteRenderer>()) {
        if (s->Enabled())
            items.push_back({s->sortingOrder, s->GetObject().WorldPosition().z, sequence++, s, nullptr});
    }
    for (ParticleEffect* e : scene.FindAll<ParticleEffect>()) {
        if (e->Enabled() && e->IsAlive()) {
            items.push_back({e->sortingOrder, e->GetObject().WorldPosition().z, sequence++, nullptr, e});
        }
    }
    if (items.empty())
        return;
    // Lower order is drawn first, then larger z, then the order of finding. With equal order, z 5
    // is drawn before z 1 and so lies beneath it. On a full tie sprites come before effects,
    // because they were numbered first.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.z != b.z)
            return a.z > b.z;
        return a.sequence < b.sequence;
    });
    Camera fallback;
    Camera* found = scene.Find<Camera>();
    // The same choice as in List, so the background and the world are seen by the same camera.
    const Camera& camera = found && found->Enabled() ? *found : fallback;
    for (const Item& item : items) {
        if (item.sprite)
            ListSprite(*item.sprite, box, camera);
        else
            ListParticles(*item.effect, box, camera);
    }
}

void SdlSceneRenderer::ListSprite(const SpriteRenderer& sprite, const Letterbox& box, const Camera& camera) {
    if (sprite.color.a <= 0.002f)
        return;
    Vec2 corners[4];
    sprite.WorldCorners(corners);
    Vec2 w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = box.ToWindow(camera.WorldToCanvas({corners[i].x, corners[i].y, 0}));
    auto length = [](Vec2 a, Vec2 b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    };
    // Lengths of the sprite's own sides in window pixels, which stay right when it is turned.
    // Corners 0 to 1 run along the picture's width, 1 to 2 along its height.
    int pw = int(std::lround(length(w[0], w[1]))), ph = int(std::lround(length(w[1], w[2])));
    if (pw <= 0 || ph <= 0)
        return;
    PixelColor c = ToPixel(sprite.color);
    // Mirroring from left to right is still allowed here, but an upside-down sprite fails the last
    // test and goes to the triangles.
    bool upright =
        std::fabs(w[0].y - w[1].y) < 1e-3f && std::fabs(w[0].x - w[3].x) < 1e-3f && w[3].y > w[0].y;
    if (upright) {
        bool mirrored = w[0].x > w[1].x;
        float x0 = std::min(w[0].x, w[1].x), x1 = std::max(w[0].x, w[1].x);
        // The x values are put in order first, because a mirrored sprite would otherwise give a
        // rectangle of negative width. The raster itself is asked for mirrored instead.
        PixelRect dst = Snap({x0, w[0].y}, {x1, w[2].y});
        if (dst.Empty() || dst.Intersect(clip_).Empty())
            return;
        DrawSource source;
        if (sprite.sprite && Source(*sprite.sprite, dst.Width(), dst.Height(), mirrored, source)) {
            if (source.width == dst.Width() && source.height == dst.Height())
                list_.Copy(clip_, source, 0, 0, dst, c);
            else
                list_.Stretch(clip_, source, 0, 0, float(source.width), float(source.height), dst, c);
            return;
        }
        list_.Fill(clip_, dst, c);
        return;
    }
    DrawSource source;
    // Not mirrored here: the texture coordinates stay tied to the sprite's corners, so mirrored
    // corners already mirror the picture.
    bool textured = sprite.sprite && Source(*sprite.sprite, pw, ph, false, source);
    if (!textured && sprite.sprite && pictures_.StillReading(*sprite.sprite))
        return;
    CanvasVertex v[4] = {
        {w[0].x, w[0].y, 0, 0}, {w[1].x, w[1].y, 1, 0}, {w[2].x, w[2].y, 1, 1}, {w[3].x, w[3].y, 0, 1}};
    CanvasVertex quad[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    list_.Triangles(clip_, textured ? &source : nullptr, quad, 6, c);
}

void SdlSceneRenderer::ListParticles(const ParticleEffect& effect, const Letterbox& box,
                                     const Camera& camera) {
    float pixelsPerUnit = camera.PixelsPerUnit() * box.Scale();
    DrawSource source;
    bool textured = false;
    if (effect.sprite) {
        // One raster, sized for the larger of the start and end sizes, serves the whole effect.
        // Sharing one texture also lets DrawWithRenderer join neighbouring particles into one
        // draw.
        float largest = std::max(effect.startSize, effect.endSize) * pixelsPerUnit;
        int side = std::max(1, int(std::lround(largest)));
        textured = Source(*effect.sprite, side, side, false, source);
    }
    // Particles are fetched from the effect at its first listing in a frame; a second listing
    // walks the same set.
    auto [it, first] = particles_.try_emplace(&effect);
    if (first)
        it->second = effect.Particles();
    // One command per particle, so that a frame redraws around each particle and not over the
    // whole cloud.
    for (const Particle& p : it->second) {
        Color color = effect.ColorOf(p);
        if (color.a <= 0.002f)
            continue;
        PixelColor c = ToPixel(color);
        float half = effect.SizeOf(p) * 0.5f * pixelsPerUnit;
        Vec2 center = box.ToWindow(camera.WorldToCanvas({p.position.x, p.position.y, 0}));
        if (!effect.sprite) {
            list_.Dot(clip_, center.x, center.y, half, c);
            continue;
        }
        float r = p.rotation * 3.14159265358979f / 180.0f;
        // Both factors already include half the side. At 0 degrees sn is 0 and the first corner is
        // the top left. At 90 degrees that corner lands at the bottom left, so positive angles
        // turn counter-clockwise on screen.
        float cs = std::cos(r) * half, sn = std::sin(r) * half;
        // Corners of the turned square, y down on screen.
        CanvasVertex q[4] = {{center.x - cs - sn, center.y + sn - cs, 0, 0},
                             {center.x + cs - sn, center.y - sn - cs, 1, 0},
                             {center.x + cs + sn, center.y - sn + cs, 1, 1},
                             {center.x - cs + sn, center.y + sn + cs, 0, 1}};
        CanvasVertex quad[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
        list_.Triangles(clip_, textured ? &source : nullptr, quad, 6, c);
    }
}

// ---- carrying out the list ------------------------------------------------------------------

void SdlSceneRenderer::DrawParts(const std::vector<PixelRect>& parts) {
    // The pitch is in bytes and the canvas counts pixels of 4 bytes, which holds because Software
    // admits just 32-bit formats.
    PixelCanvas canvas(static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h,
                       target_->pitch / 4);
    const std::vector<DrawCommand>& commands = list_.Commands();
    // Worked out once per frame, with the same index as the commands, since DrawPart searches
    // these covers again for every part and piece.
    covers_.resize(commands.size());
    for (std::size_t k = 0; k < commands.size(); ++k)
        covers_[k] = commands[k].Cover();
    redrawn_ = 0;
    for (const PixelRect& part : parts) {
        redrawn_ += part.Area();
        DrawPart(canvas, part, 0);
    }
}

void SdlSceneRenderer::DrawPart(PixelCanvas& canvas, const PixelRect& part, int depth) {
    const std::vector<DrawCommand>& commands = list_.Commands();
    // Whatever lies under a command that covers the whole part cannot show. A command that
    // covers much of it splits it: its share is drawn from that command on, the rest apart.
    std::size_t start = 0;
    // Searches from the topmost command down, so the first full cover found is the highest one and
    // everything below it can be skipped. If none is found, start stays 0 and all commands are
    // considered.
    for (std::size_t k = commands.size(); k-- > 0;) {
        PixelRect cover = covers_[k].Intersect(part);
        if (cover.Empty())
            continue;
        if (cover == part) {
            start = k;
            break;
        }
        // Splitting pays off when at least a quarter is covered: in a part of 100 by 100, a cover
        // of 60 by 50 qualifies with 3000 pixels. The depth limit bounds the number of pieces;
        // deeper pieces can still use a full cover.
        if (depth < 3 && cover.Area() * 4 >= part.Area()) {
            DrawFrom(canvas, cover, k);
            // Strips above and below at full width, then left and right between them. Together
            // with the cover they tile the part without overlap, so no translucent pixel is
            // blended twice.
            PixelRect pieces[4] = {{part.x0, part.y0, part.x1, cover.y0},
                                   {part.x0, cover.y1, part.x1, part.y1},
                                   {part.x0, cover.y0, cover.x0, cover.y1},
                                   {cover.x1, cover.y0, part.x1, cover.y1}};
            for (const PixelRect& piece : pieces) {
                if (!piece.Empty())
                    DrawPart(canvas, piece, depth + 1);
            }
            return;
        }
    }
    DrawFrom(canvas, part, start);
}

void SdlSceneRenderer::DrawFrom(PixelCanvas& canvas, const PixelRect& part, std::size_t start) {
    const std::vector<DrawCommand>& commands = list_.Commands();
    for (std::size_t k = start; k < commands.size(); ++k) {
        const DrawCommand& c = commands[k];
        if (!c.bounds.Overlaps(part))
            continue;
        // The part is included in the clip because a command may reach beyond it, and pixels
        // outside must keep what the last frame or another piece put there.
        canvas.SetClip(c.clip.Intersect(part));
        switch (c.kind) {
            case DrawKind::Fill:
                canvas.Fill(c.dst, c.color);
                break;
            case DrawKind::Copy:
                canvas.Copy(c.source.Pixels(), int(c.sx), int(c.sy), c.dst, c.color);
                break;
            case DrawKind::Stretch:
                canvas.Stretch(c.source.Pixels(), c.sx, c.sy, c.sw, c.sh, c.dst, c.color);
                break;
            case DrawKind::Triangles: {
                // Lives until the call below returns; a source without pixels is passed as null,
                // which means plain colour.
                PixelSource src = c.source.Pixels();
                canvas.Triangles(list_.Corners(c), c.count, c.source.pixels ? &src : nullptr, c.color);
                break;
            }
            case DrawKind::Dot:
                canvas.Dot(c.cx, c.cy, c.radius, c.color);
                break;
        }
    }
}

// Made at first use and kept. It lets plain triangles go through the same textured draw as the
// others. If creation fails the result is null, and the next call tries again.
SDL_Texture* SdlSceneRenderer::WhiteTexture() {
    if (white_)
        return white_;
    Uint32 pixels[16];
    std::fill(std::begin(pixels), std::end(pixels), 0xFFFFFFFFu);
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    if (white_) {
        // The last argument is the length of a row in bytes: 4 pixels of 4 bytes.
        SDL_UpdateTexture(white_, nullptr, pixels, 16);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

SDL_Texture* SdlSceneRenderer::DotTexture() {
    if (dot_)
        return dot_;
    constexpr int n = 64;
    std::vector<Uint32> pixels(n * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Takes pixel centres into the range from -1 to 1: the first of 64 lands at -0.984 and
            // the last at 0.984, so the dot is symmetrical.
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // The same dot as PixelCanvas::Dot: a solid core with a soft edge.
            float a = std::clamp((1.0f - d) / 0.45f, 0.0f, 1.0f);
            // Smooths both ends of the ramp. Up to a distance of 0.55 the dot stays solid, at
            // 0.775 it is half transparent, and from 1 on it is gone.
            a = a * a * (3 - 2 * a);
            // White throughout, with the shape in alpha alone, so that the colour at the vertices
            // decides the dot's colour.
            pixels[y * n + x] = (Uint32(std::lround(a * 255)) << 24) | 0xFFFFFFu;
        }
    }
    dot_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
    if (dot_) {
        SDL_UpdateTexture(dot_, nullptr, pixels.data(), n * 4);
        SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(dot_, SDL_ScaleModeLinear);
    }
    return dot_;
}

void SdlSceneRenderer::DrawWithRenderer() {
    const std::vector<DrawCommand>& commands = list_.Commands();
    // Starts as a rectangle outside the output, so the first command's clip is really set; later
    // calls to SDL are made just when the clip changes.
    PixelRect clip{-1, -1, -1, -1};
    auto setClip = [&](const PixelRect& r) {
        if (r == clip)
            return;
        clip = r;
        SDL_Rect rect = ToSdl(r);
        SDL_RenderSetClipRect(renderer_, &rect);
    };
    // No step in the loop head: each case moves k itself, as a run of triangles or dots uses up
    // several commands at once.
    for (std::size_t k = 0; k < commands.size();) {
        const DrawCommand& c = commands[k];
        setClip(c.clip);
        switch (c.kind) {
            case DrawKind::Fill: {
                SDL_SetRenderDrawBlendMode(renderer_,
                                           c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_Rect dst = ToSdl(c.dst);
                SDL_RenderFillRect(renderer_, &dst);
                ++k;
                break;
            }
            case DrawKind::Copy:
            case DrawKind::Stretch: {
                // Without a texture the command draws nothing, but k still has to advance.
                if (SDL_Texture* texture = c.source.texture) {
                    // Opaque art over opaque art needs no blending.
                    SDL_SetTextureBlendMode(texture, c.source.opaque && c.color.a == 255
                                                         ? SDL_BLENDMODE_NONE
                                                         : SDL_BLENDMODE_BLEND);
                    SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(texture, c.color.a);
                    // SDL_RenderCopy reads from whole pixels, so the source part is rounded, and
                    // kept at least 1 wide and high: a width of 0.3 would otherwise round to an
                    // empty rectangle.
                    SDL_Rect src{int(std::lround(c.sx)), int(std::lround(c.sy)),
                                 std::max(1, int(std::lround(c.sw))), std::max(1, int(std::lround(c.sh)))};
                    SDL_Rect dst = ToSdl(c.dst);
                    SDL_RenderCopy(renderer_, texture, &src, &dst);
                }
                ++k;
                break;
            }
            case DrawKind::Triangles:
            case DrawKind::Dot: {
                // Runs of triangles on one texture through one clip go as one draw.
                bool dots = c.kind == DrawKind::Dot;
                SDL_Texture* texture = dots ? DotTexture() : c.source.texture;
                bool plain = !texture;
                if (plain)
                    texture = WhiteTexture();
                vertices_.clear();
                std::size_t end = k;
                // Just neighbouring commands are joined, so the order from back to front stays as
                // listed. The first one always matches itself, so end moves past k and the outer
                // loop cannot stall.
                for (; end < commands.size(); ++end) {
                    const DrawCommand& d = commands[end];
                    if (d.kind != c.kind || !(d.clip == c.clip) ||
                        (!dots && d.source.texture != c.source.texture))
                        break;
                    // Colour travels with each vertex, so commands that differ only in colour
                    // still share a draw.
                    SDL_Color color{d.color.r, d.color.g, d.color.b, d.color.a};
                    if (dots) {
                        float x0 = d.cx - d.radius, y0 = d.cy - d.radius, x1 = d.cx + d.radius,
                              y1 = d.cy + d.radius;
                        SDL_Vertex q[4] = {{{x0, y0}, color, {0, 0}},
                                           {{x1, y0}, color, {1, 0}},
                                           {{x1, y1}, color, {1, 1}},
                                           {{x0, y1}, color, {0, 1}}};
                        for (int i : {0, 1, 2, 0, 2, 3})
                            vertices_.push_back(q[i]);
                        continue;
                    }
                    const CanvasVertex* v = list_.Corners(d);
                    for (std::uint32_t i = 0; i < d.count; ++i) {
                        // The middle of the white texture, away from its edges, so plain triangles
                        // get their vertex colour unchanged.
                        SDL_FPoint uv = plain ? SDL_FPoint{0.5f, 0.5f} : SDL_FPoint{v[i].u, v[i].v};
                        vertices_.push_back(SDL_Vertex{{v[i].x, v[i].y}, color, uv});
                    }
                }
                if (texture) {
                    // An opaque copy of the same texture earlier in the frame may have left
                    // blending off, which would turn the soft or transparent parts solid.
                    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr,
                                       0);
                }
                k = end;
                break;
            }
        }
    }
    // Clip and blend mode stay set in the renderer after this call, so they are put back for
    // whatever draws next.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

}  // namespace dh
