#pragma once
// Draws one frame of a scene with an SDL renderer: the background canvases, the world seen
// through the camera (sprites and particles by sorting order and depth), then the canvases
// above it, each widget in hierarchy order with its current position, scale, rotation and
// colour read fresh. Layout runs first. The canvas is letterboxed into the output; scroll rects
// clip their content; buttons, switches and inputs tint their graphics; a focused input shows
// a blinking caret.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Vec.h"
#include "platform/ui/ImageMesh.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/UiGeometry.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Surface;
struct SDL_Color;

namespace dh {

class Scene;
class Object;
class Canvas;
class Image;
class Text;
class InputField;
class SpriteRenderer;
class ParticleEffect;
class Camera;
class SvgRasterCache;
class SdlTextCache;

class SdlSceneRenderer {
public:
    // `target` is the software renderer's surface when there is one: translucent rectangles are
    // then blended into it directly, several times faster than SDL's own loop.
    SdlSceneRenderer(SDL_Renderer* renderer, SvgRasterCache& pictures, SdlTextCache& texts,
                     SDL_Surface* target = nullptr);
    ~SdlSceneRenderer();
    SdlSceneRenderer(const SdlSceneRenderer&) = delete;
    SdlSceneRenderer& operator=(const SdlSceneRenderer&) = delete;

    // Draws the scene (nullptr: an empty screen) into an output of the given pixel size.
    // `caretOn` says whether a focused input's caret shows in this frame.
    void Draw(Scene* scene, int outputWidth, int outputHeight, bool caretOn);

    int DrawCalls() const { return drawCalls_; }

private:
    struct Look {
        Color tint{1, 1, 1, 1};
        bool hidden = false;
    };
    void CollectLooks(Object& o);
    void DrawWorld(Scene& scene, const Letterbox& box);
    void DrawCanvas(Canvas& canvas, const Letterbox& box);
    void DrawObject(Object& o, const UiAffine& m, Vec2 size);
    void DrawImage(const Image& image, const UiAffine& m, Vec2 size);
    void DrawText(const Text& text, const UiAffine& m, Vec2 size);
    void DrawSprite(const SpriteRenderer& sprite, const Letterbox& box, const Camera& camera);
    void DrawParticles(const ParticleEffect& effect, const Letterbox& box, const Camera& camera);
    void Geometry(SDL_Texture* texture, const std::vector<UiVertex>& triangles, const UiAffine& m,
                  Color color);
    void FillRect(const SDL_Rect& rect, const SDL_Color& color);
    // Copies straight-alpha pixels onto the software target, blending and tinting on the way;
    // `src` is the top-left of the part to copy, `pitch` its row length in pixels.
    void Blit(const std::uint32_t* src, int pitch, const SDL_Rect& dst, const SDL_Color& tint, bool opaque);
    // The target's area that drawing may touch now (clip and bounds), false when empty.
    bool TargetArea(SDL_Rect& rect, int* shiftX = nullptr, int* shiftY = nullptr);
    void PushClip(const UiRect& windowRect);
    void PopClip();
    SDL_Texture* DotTexture();
    SDL_Texture* WhiteTexture();

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    SvgRasterCache& pictures_;
    SdlTextCache& texts_;
    SDL_Texture* dot_ = nullptr;
    SDL_Texture* white_ = nullptr;
    bool caretOn_ = false;
    int drawCalls_ = 0;
    std::unordered_map<const Image*, Look> looks_;
    std::unordered_map<const Text*, const InputField*> carets_;
    std::vector<UiVertex> mesh_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<UiRect> clips_;
};

}  // namespace dh
