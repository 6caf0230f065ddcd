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
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {

Uint8 Byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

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
    out.push_back(tl);
    out.push_back(tr);
    out.push_back(br);
    out.push_back(tl);
    out.push_back(br);
    out.push_back(bl);
}

// Axis-aligned without mirroring: such quads are copied as rectangles, which the software
// renderer does many times faster than triangles.
bool Upright(const UiAffine& m) {
    return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d > 0;
}

SDL_Rect Snap(Vec2 p0, Vec2 p1) {
    int x0 = int(std::lround(p0.x)), y0 = int(std::lround(p0.y));
    int x1 = int(std::lround(p1.x)), y1 = int(std::lround(p1.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The software target's blending loops, built twice (wide vectors where the processor has
// them); branch-free so that they vectorise. Red and blue ride in two 16-bit lanes of one
// 32-bit multiply; x/255 is (x + 1 + x/256) / 256, exact for every x = 255·k.
[[gnu::target_clones("avx2", "default")]] void BlendColourRow(Uint32* __restrict row, int n, Uint32 keep,
                                                              Uint32 addRB, Uint32 addG) {
    for (int x = 0; x < n; ++x) {
        Uint32 p = row[x];
        Uint32 rb = (p & 0x00FF00FFu) * keep + addRB;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        Uint32 g = ((p >> 8) & 0xFFu) * keep + addG;
        g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
        row[x] = 0xFF000000u | rb | (g << 8);
    }
}

[[gnu::target_clones("avx2", "default")]] void BlendPixelsRow(Uint32* __restrict out,
                                                              const Uint32* __restrict in, int n) {
    for (int x = 0; x < n; ++x) {
        Uint32 s = in[x], d = out[x];
        Uint32 a = s >> 24, keep = 255 - a;
        Uint32 rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        Uint32 g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * keep;
        g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
        out[x] = 0xFF000000u | rb | (g << 8);
    }
}

UiAffine WindowMap(const Letterbox& box) {
    UiRect v = box.Viewport();
    return UiAffine::Translate({v.x, v.y}) * UiAffine::Scale({box.Scale(), box.Scale()});
}

}  // namespace

SdlSceneRenderer::SdlSceneRenderer(SDL_Renderer* renderer, SvgRasterCache& pictures, SdlTextCache& texts,
                                   SDL_Surface* target)
    : renderer_(renderer), target_(target), pictures_(pictures), texts_(texts) {}

bool SdlSceneRenderer::TargetArea(SDL_Rect& r, int* shiftX, int* shiftY) {
    SDL_Rect before = r;
    SDL_Rect clip{0, 0, target_->w, target_->h};
    if (SDL_RenderIsClipEnabled(renderer_))
        SDL_RenderGetClipRect(renderer_, &clip);
    SDL_Rect bounds{0, 0, target_->w, target_->h};
    if (!SDL_IntersectRect(&r, &clip, &r) || !SDL_IntersectRect(&r, &bounds, &r))
        return false;
    if (shiftX)
        *shiftX = r.x - before.x;
    if (shiftY)
        *shiftY = r.y - before.y;
    return true;
}

void SdlSceneRenderer::Blit(const std::uint32_t* src, int pitch, const SDL_Rect& dst, const SDL_Color& tint,
                            bool opaque) {
    ++drawCalls_;
    SDL_Rect r = dst;
    int sx = 0, sy = 0;
    if (!TargetArea(r, &sx, &sy))
        return;
    SDL_RenderFlush(renderer_);
    bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const Uint32 tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
    auto div255 = [](Uint32 v) { return (v + 1 + (v >> 8)) >> 8; };
    for (int y = 0; y < r.h; ++y) {
        const std::uint32_t* in = src + std::size_t(sy + y) * std::size_t(pitch) + sx;
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) +
                                                std::size_t(r.y + y) * std::size_t(target_->pitch)) +
                      r.x;
        if (opaque && plain) {
            std::memcpy(out, in, std::size_t(r.w) * 4);
            continue;
        }
        if (plain) {
            BlendPixelsRow(out, in, r.w);
            continue;
        }
        for (int x = 0; x < r.w; ++x) {
            Uint32 s = in[x];
            Uint32 a = s >> 24;
            if (!plain) {
                a = div255(a * ta);
                s = (div255(((s >> 16) & 0xFF) * tr) << 16) | (div255(((s >> 8) & 0xFF) * tg) << 8) |
                    div255((s & 0xFF) * tb);
            }
            if (a == 0)
                continue;
            if (a == 255) {
                out[x] = 0xFF000000u | s;
                continue;
            }
            // Red and blue in two 16-bit lanes, as in FillRect.
            Uint32 d = out[x], keep = 255 - a;
            Uint32 rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep;
            rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            Uint32 g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * keep;
            g = div255(g) & 0xFFu;
            out[x] = 0xFF000000u | rb | (g << 8);
        }
    }
}

void SdlSceneRenderer::FillRect(const SDL_Rect& rect, const SDL_Color& c) {
    ++drawCalls_;
    if (c.a == 255 || !target_ || target_->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &rect);
        return;
    }
    SDL_Rect r = rect;
    if (!TargetArea(r))
        return;
    // What was queued before must land first.
    SDL_RenderFlush(renderer_);
    const Uint32 keep = 255u - c.a;
    const Uint32 addRB = ((Uint32(c.r) * c.a) << 16) | (Uint32(c.b) * c.a), addG = Uint32(c.g) * c.a;
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) +
                                                std::size_t(y) * std::size_t(target_->pitch)) +
                      r.x;
        BlendColourRow(row, r.w, keep, addRB, addG);
    }
}

SdlSceneRenderer::~SdlSceneRenderer() {
    if (dot_)
        SDL_DestroyTexture(dot_);
}

SDL_Texture* SdlSceneRenderer::WhiteTexture() {
    if (white_)
        return white_;
    Uint32 pixels[16];
    std::fill(std::begin(pixels), std::end(pixels), 0xFFFFFFFFu);
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    if (white_) {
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
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // A solid core with a soft edge.
            float a = std::clamp((1.0f - d) / 0.45f, 0.0f, 1.0f);
            a = a * a * (3 - 2 * a);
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

void SdlSceneRenderer::Geometry(SDL_Texture* texture, const std::vector<UiVertex>& triangles,
                                const UiAffine& m, Color color) {
    if (triangles.empty())
        return;
    // The software renderer fills untextured triangles without blending; a white texture
    // modulated by the colour blends everywhere.
    if (!texture) {
        texture = WhiteTexture();
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    bool plain = texture == white_;
    SDL_Color c = ToSdl(color);
    vertices_.resize(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        Vec2 p = m.Apply(triangles[i].position);
        SDL_FPoint uv = plain ? SDL_FPoint{0.5f, 0.5f} : SDL_FPoint{triangles[i].uv.x, triangles[i].uv.y};
        vertices_[i] = SDL_Vertex{{p.x, p.y}, c, uv};
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr, 0);
    ++drawCalls_;
}

void SdlSceneRenderer::PushClip(const UiRect& r) {
    UiRect clip = r;
    if (!clips_.empty()) {
        const UiRect& top = clips_.back();
        float x0 = std::max(clip.x, top.x), y0 = std::max(clip.y, top.y);
        float x1 = std::min(clip.x + clip.w, top.x + top.w), y1 = std::min(clip.y + clip.h, top.y + top.h);
        clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(clip);
    SDL_Rect rect{int(std::lround(clip.x)), int(std::lround(clip.y)),
                  int(std::lround(clip.x + clip.w)) - int(std::lround(clip.x)),
                  int(std::lround(clip.y + clip.h)) - int(std::lround(clip.y))};
    if (rect.w <= 0 || rect.h <= 0)
        rect = {-10, -10, 1, 1};  // nothing shows; SDL treats 0×0 as "no clip"
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlSceneRenderer::PopClip() {
    clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    UiRect top = clips_.back();
    clips_.pop_back();
    PushClip(top);
}

void SdlSceneRenderer::CollectLooks(Object& o) {
    if (!o.ActiveSelf())
        return;
    for (const auto& c : o.Components()) {
        if (!c->Enabled())
            continue;
        Component* p = c.get();
        if (auto* b = dynamic_cast<Button*>(p)) {
            if (b->targetGraphic)
                looks_[b->targetGraphic].tint = looks_[b->targetGraphic].tint * b->CurrentTint();
        } else if (auto* t = dynamic_cast<Toggle*>(p)) {
            if (t->graphic && !t->isOn)
                looks_[t->graphic].hidden = true;
            if (t->targetGraphic && !t->interactable) {
                looks_[t->targetGraphic].tint = looks_[t->targetGraphic].tint * t->disabledColor;
            }
        } else if (auto* f = dynamic_cast<InputField*>(p)) {
            if (f->targetGraphic && !f->interactable) {
                looks_[f->targetGraphic].tint = looks_[f->targetGraphic].tint * f->disabledColor;
            }
            if (f->Focused() && f->textComponent)
                carets_[f->textComponent] = f;
        }
    }
    for (int i = 0; i < o.ChildCount(); ++i)
        CollectLooks(*o.Child(i));
}

void SdlSceneRenderer::Draw(Scene* scene, int outputWidth, int outputHeight, bool caretOn) {
    drawCalls_ = 0;
    caretOn_ = caretOn;
    Letterbox box(Canvas::ReferenceSize(), float(outputWidth), float(outputHeight));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    clips_.clear();
    PushClip(box.Viewport());

    Camera fallback;
    Camera* camera = scene ? scene->Find<Camera>() : nullptr;
    if (camera && !camera->Enabled())
        camera = nullptr;
    const Camera& cam = camera ? *camera : fallback;
    SDL_Color bg = ToSdl(cam.backgroundColor);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    UiRect v = box.Viewport();
    SDL_FRect viewport{v.x, v.y, v.w, v.h};
    SDL_RenderFillRectF(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (!scene) {
        PopClip();
        return;
    }

    pictures_.BeginFrame();
    LayoutSystem::Rebuild(*scene);
    looks_.clear();
    carets_.clear();
    std::vector<Canvas*> canvases = UiInput::CanvasesInDrawOrder(*scene);
    for (Canvas* c : canvases)
        CollectLooks(c->GetObject());

    std::size_t i = 0;
    for (; i < canvases.size() && canvases[i]->sortingOrder < 0; ++i)
        DrawCanvas(*canvases[i], box);
    DrawWorld(*scene, box);
    for (; i < canvases.size(); ++i)
        DrawCanvas(*canvases[i], box);
    PopClip();
}

void SdlSceneRenderer::DrawCanvas(Canvas& canvas, const Letterbox& box) {
    DrawObject(canvas.GetObject(), WindowMap(box), Canvas::ReferenceSize());
}

void SdlSceneRenderer::DrawObject(Object& o, const UiAffine& m, Vec2 size) {
    bool clips = false;
    for (const auto& c : o.Components()) {
        Component* p = c.get();
        if (!p->Enabled())
            continue;
        if (auto* image = dynamic_cast<Image*>(p))
            DrawImage(*image, m, size);
        else if (auto* text = dynamic_cast<Text*>(p))
            DrawText(*text, m, size);
        else if (dynamic_cast<ScrollRect*>(p))
            clips = true;
    }
    if (clips)
        PushClip(m.Bounds(size));
    for (int i = 0; i < o.ChildCount(); ++i) {
        Object& child = *o.Child(i);
        if (!child.ActiveSelf() || child.Get<Canvas>())
            continue;
        Vec2 childSize;
        UiAffine cm = m * RectTransform::ObjectToParent(child, size, childSize);
        DrawObject(child, cm, childSize);
    }
    if (clips)
        PopClip();
}

void SdlSceneRenderer::DrawImage(const Image& image, const UiAffine& m, Vec2 size) {
    Color color = image.color;
    if (auto it = looks_.find(&image); it != looks_.end()) {
        if (it->second.hidden)
            return;
        color = color * it->second.tint;
    }
    if (color.a <= 0.002f)
        return;
    UiRect area = ImageMesh::DrawnArea(image, size);
    bool radial = image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360 &&
                  image.ShownFill() < 1;
    if (Upright(m) && !radial) {
        SDL_Rect whole = Snap(m.Apply({area.x, area.y}), m.Apply({area.x + area.w, area.y + area.h}));
        if (whole.w <= 0 || whole.h <= 0)
            return;
        // The part shown, as fractions of the picture.
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (image.type == Image::Type::Filled) {
            float fill = image.ShownFill();
            if (fill <= 0)
                return;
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
        auto part = [](int start, int length, float a, float b) {
            int p0 = start + int(std::lround(a * float(length))),
                p1 = start + int(std::lround(b * float(length)));
            return std::make_pair(p0, p1 - p0);
        };
        auto [dx, dw] = part(whole.x, whole.w, u0, u1);
        auto [dy, dh] = part(whole.y, whole.h, v0, v1);
        if (dw <= 0 || dh <= 0)
            return;
        SDL_Rect dst{dx, dy, dw, dh};
        SDL_Color c = ToSdl(color);
        if (target_ && image.sprite) {
            int rw = 0, rh = 0;
            bool rawOpaque = false;
            const auto* raw = pictures_.Pixels(*image.sprite, whole.w, whole.h, &rw, &rh, &rawOpaque);
            if (raw && rw == whole.w && rh == whole.h) {
                Blit(raw->data() + std::size_t(dy - whole.y) * std::size_t(rw) + std::size_t(dx - whole.x),
                     rw, dst, c, rawOpaque);
                return;
            }
        }
        int tw = 0, th = 0;
        bool opaque = false;
        SDL_Texture* texture =
            image.sprite ? pictures_.Get(*image.sprite, whole.w, whole.h, &tw, &th, &opaque) : nullptr;
        if (texture) {
            // Opaque art over opaque art needs no blending, which is most of a background's cost.
            SDL_SetTextureBlendMode(texture, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            auto [sx, sw] = part(0, tw, u0, u1);
            auto [sy, sh] = part(0, th, v0, v1);
            SDL_Rect src{sx, sy, std::max(1, sw), std::max(1, sh)};
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.a);
            SDL_RenderCopy(renderer_, texture, &src, &dst);
        } else {
            FillRect(dst, c);
            return;
        }
        ++drawCalls_;
        return;
    }
    mesh_.clear();
    ImageMesh::Build(image, size, mesh_);
    if (mesh_.empty())
        return;
    SDL_Texture* texture = nullptr;
    if (image.sprite) {
        int w = int(std::lround(area.w * ScaleX(m))), h = int(std::lround(area.h * ScaleY(m)));
        texture = pictures_.Get(*image.sprite, w, h);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
        }
    }
    Geometry(texture, mesh_, m, color);
}

void SdlSceneRenderer::DrawText(const Text& text, const UiAffine& m, Vec2 size) {
    auto caretIt = carets_.find(&text);
    const InputField* caretOwner = caretIt != carets_.end() ? caretIt->second : nullptr;
    if (text.color.a <= 0.002f && !caretOwner)
        return;
    float fontSize = std::max(1.0f, text.fontSize);
    int pixelSize = int(std::lround(fontSize * ScaleY(m)));
    if (pixelSize < 2)
        return;
    float pixelScale = float(pixelSize) / fontSize;

    SdlTextCache::Request request;
    request.spans =
        TextMarkup::Parse(text.text, text.richText, {text.color.r, text.color.g, text.color.b, 1}, text.bold);
    request.pixelSize = pixelSize;
    request.wrapWidth = text.wrap ? std::max(1.0f, size.x * pixelScale) : 0;
    request.alignX = AlignX(text.alignment);
    request.lineSpacing = text.lineSpacing;
    const SdlTextCache::Block& block = texts_.Get(request);

    float bw = float(block.width) / pixelScale, bh = float(block.height) / pixelScale;
    float x = (size.x - bw) * AlignX(text.alignment);
    float y = (size.y - bh) * AlignY(text.alignment);
    bool copied = false;
    if (block.texture && text.color.a > 0.002f && Upright(m) &&
        std::fabs(ScaleX(m) / pixelScale - 1) < 0.1f && std::fabs(ScaleY(m) / pixelScale - 1) < 0.1f) {
        // Drawn pixel for pixel: the block was made at this size.
        Vec2 p = m.Apply({x, y});
        SDL_Rect dst{int(std::lround(p.x)), int(std::lround(p.y)), block.width, block.height};
        SDL_SetTextureColorMod(block.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(block.texture, ToSdl(text.color).a);
        SDL_RenderCopy(renderer_, block.texture, nullptr, &dst);
        ++drawCalls_;
        copied = true;
    }
    if (block.texture && text.color.a > 0.002f && !copied) {
        SDL_SetTextureColorMod(block.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(block.texture, 255);
        mesh_.clear();
        PushQuad(mesh_, {x, y, bw, bh}, {0, 0, 1, 1});
        Geometry(block.texture, mesh_, m, {1, 1, 1, text.color.a});
    }
    if (caretOwner && caretOn_) {
        float caretH = fontSize * 1.15f;
        float cx, cy;
        if (block.lineWidths.empty()) {
            cx = size.x * AlignX(text.alignment);
            cy = (size.y - caretH) * AlignY(text.alignment);
        } else {
            std::size_t last = block.lineWidths.size() - 1;
            cx = x + (block.lineOffsets[last] + block.lineWidths[last]) / pixelScale + 1;
            cy = y + block.lineHeight * float(last) / pixelScale;
            caretH = std::min(caretH, bh);
        }
        mesh_.clear();
        float w = std::max(2.0f, fontSize * 0.08f);
        PushQuad(mesh_, {cx, cy, w, caretH}, {0, 0, 0, 0});
        Geometry(nullptr, mesh_, m, caretOwner->caretColor);
    }
}

void SdlSceneRenderer::DrawWorld(Scene& scene, const Letterbox& box) {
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
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.z != b.z)
            return a.z > b.z;
        return a.sequence < b.sequence;
    });
    Camera fallback;
    Camera* found = scene.Find<Camera>();
    const Camera& camera = found && found->Enabled() ? *found : fallback;
    for (const Item& item : items) {
        if (item.sprite)
            DrawSprite(*item.sprite, box, camera);
        else
            DrawParticles(*item.effect, box, camera);
    }
}

void SdlSceneRenderer::DrawSprite(const SpriteRenderer& sprite, const Letterbox& box, const Camera& camera) {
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
    int pw = int(std::lround(length(w[0], w[1]))), ph = int(std::lround(length(w[1], w[2])));
    if (pw <= 0 || ph <= 0)
        return;
    SDL_Color c = ToSdl(sprite.color);
    bool upright =
        std::fabs(w[0].y - w[1].y) < 1e-3f && std::fabs(w[0].x - w[3].x) < 1e-3f && w[3].y > w[0].y;
    bool mirrored = upright && w[0].x > w[1].x;
    SDL_Color c0 = ToSdl(sprite.color);
    if (upright && target_ && sprite.sprite) {
        float x0 = std::min(w[0].x, w[1].x), x1 = std::max(w[0].x, w[1].x);
        SDL_Rect dst = Snap({x0, w[0].y}, {x1, w[2].y});
        int rw = 0, rh = 0;
        bool rawOpaque = false;
        const auto* raw = pictures_.Pixels(*sprite.sprite, dst.w, dst.h, &rw, &rh, &rawOpaque, mirrored);
        if (raw && rw == dst.w && rh == dst.h) {
            Blit(raw->data(), rw, dst, c0, rawOpaque);
            return;
        }
    }
    bool opaque = false;
    SDL_Texture* texture =
        sprite.sprite ? pictures_.Get(*sprite.sprite, pw, ph, nullptr, nullptr, &opaque, mirrored) : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
    }
    if (upright) {
        float x0 = std::min(w[0].x, w[1].x), x1 = std::max(w[0].x, w[1].x);
        SDL_Rect dst = Snap({x0, w[0].y}, {x1, w[2].y});
        if (texture) {
            SDL_RenderCopy(renderer_, texture, nullptr, &dst);
        } else {
            FillRect(dst, c);
            return;
        }
        ++drawCalls_;
        return;
    }
    mesh_.clear();
    UiVertex v[4] = {{w[0], {0, 0}}, {w[1], {1, 0}}, {w[2], {1, 1}}, {w[3], {0, 1}}};
    for (int k : {0, 1, 2, 0, 2, 3})
        mesh_.push_back(v[k]);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    Geometry(texture, mesh_, UiAffine{}, sprite.color);
}

void SdlSceneRenderer::DrawParticles(const ParticleEffect& effect, const Letterbox& box,
                                     const Camera& camera) {
    float pixelsPerUnit = camera.PixelsPerUnit() * box.Scale();
    float largest = std::max(effect.startSize, effect.endSize) * pixelsPerUnit;
    int side = std::max(1, int(std::lround(largest)));
    SDL_Texture* texture = effect.sprite ? pictures_.Get(*effect.sprite, side, side) : DotTexture();
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    vertices_.clear();
    for (const Particle& p : effect.Particles()) {
        Color c = effect.ColorOf(p);
        if (c.a <= 0.002f)
            continue;
        float half = effect.SizeOf(p) * 0.5f;
        Vec2 center = box.ToWindow(camera.WorldToCanvas({p.position.x, p.position.y, 0}));
        float r = p.rotation * 3.14159265358979f / 180.0f;
        float cs = std::cos(r) * half * pixelsPerUnit, sn = std::sin(r) * half * pixelsPerUnit;
        // Corners of the turned square, y down on screen.
        Vec2 q[4] = {{center.x - cs - sn, center.y + sn - cs},
                     {center.x + cs - sn, center.y - sn - cs},
                     {center.x + cs + sn, center.y - sn + cs},
                     {center.x - cs + sn, center.y + sn + cs}};
        SDL_Color sc = ToSdl(c);
        SDL_Vertex v[4] = {{{q[0].x, q[0].y}, sc, {0, 0}},
                           {{q[1].x, q[1].y}, sc, {1, 0}},
                           {{q[2].x, q[2].y}, sc, {1, 1}},
                           {{q[3].x, q[3].y}, sc, {0, 1}}};
        for (int k : {0, 1, 2, 0, 2, 3})
            vertices_.push_back(v[k]);
    }
    if (vertices_.empty())
        return;
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr, 0);
    ++drawCalls_;
}

}  // namespace dh
