#pragma once
// Draws one frame of a scene: the background canvases, the world seen through the camera
// (sprites and particles by sorting order and depth), then the canvases above it, each widget
// in hierarchy order with its current position, scale, rotation and colour read fresh. Layout
// runs first. The canvas is letterboxed into the output; scroll rects clip their content;
// buttons, switches and inputs tint their graphics; a focused input shows a blinking caret.
//
// A frame is first listed as draw commands (see DrawList). On the software target the
// previous frame's picture stays in the target and only the parts where this frame's list
// differs from the previous one are drawn again, through our own pixel loops (PixelCanvas),
// which give the same pixels as drawing the whole frame. A renderer (GL) draws every command
// of a frame, and nothing in a frame whose list is the previous one's.
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/DamageRegion.h"
#include "platform/backend/sdl/DrawList.h"
#include "platform/core/Vec.h"
#include "platform/ui/ImageMesh.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/UiGeometry.h"
#include "platform/world/ParticleEffect.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;

namespace dh {

class Scene;
class Object;
class Component;
class Canvas;
class Image;
class Text;
class InputField;
class SpriteRenderer;
class Camera;
struct Picture;
class SvgRasterCache;
class SdlTextCache;

class SdlSceneRenderer {
public:
    // `target` is the software renderer's surface when there is one (0xAARRGGBB pixels): it is
    // then drawn into directly, and only where a frame changed. `redrawEverything` turns that
    // off (every frame drawn whole, as on a renderer).
    SdlSceneRenderer(SDL_Renderer* renderer, SvgRasterCache& pictures, SdlTextCache& texts,
                     SDL_Surface* target = nullptr, bool redrawEverything = false);
    ~SdlSceneRenderer();
    SdlSceneRenderer(const SdlSceneRenderer&) = delete;
    SdlSceneRenderer& operator=(const SdlSceneRenderer&) = delete;

    // Draws the scene (nullptr: an empty screen) into an output of the given pixel size.
    // `caretOn` says whether a focused input's caret shows in this frame.
    void Draw(Scene* scene, int outputWidth, int outputHeight, bool caretOn);

    // Pixels the last Draw() drew again (all of them when it drew the whole output).
    long long RedrawnPixels() const { return redrawn_; }
    // Where the last Draw() changed the picture: not overlapping, inside the output; empty
    // when the frame looks exactly like the one before (then there is nothing to present).
    const std::vector<PixelRect>& ChangedParts() const { return parts_; }
    // Forgets the last frame, so that the next Draw() draws everything (the shown picture was
    // lost, or is about to be read back from a renderer that keeps no copy).
    void Invalidate();

private:
    struct Look {
        Color tint{1, 1, 1, 1};
        bool hidden = false;
    };
    bool Software() const;
    // What a component is to the renderer (Role bits), worked out once per class.
    enum Role : std::uint8_t {
        IsImage = 1,
        IsText = 2,
        IsScrollRect = 4,
        IsButton = 8,
        IsToggle = 16,
        IsInputField = 32,
        IsCanvas = 64
    };
    std::uint8_t RolesOf(Component& component);
    void List(Scene& scene, const Letterbox& box);
    void CollectLooks(Object& o);
    void ListWorld(Scene& scene, const Letterbox& box);
    void ListCanvas(Canvas& canvas, const Letterbox& box);
    void ListObject(Object& o, const UiAffine& m, Vec2 size);
    void ListImage(const Image& image, const UiAffine& m, Vec2 size);
    void ListText(const Text& text, const UiAffine& m, Vec2 size);
    void ListSprite(const SpriteRenderer& sprite, const Letterbox& box, const Camera& camera);
    void ListParticles(const ParticleEffect& effect, const Letterbox& box, const Camera& camera);
    // The picture's raster at that size as a draw source; false when it has none.
    bool Source(const Picture& picture, int width, int height, bool mirrored, DrawSource& out);
    // Triangles of a mesh in widget coordinates mapped by `m`.
    void ListMesh(const std::vector<UiVertex>& mesh, const UiAffine& m, const DrawSource* source,
                  Color color);
    void PushClip(const UiRect& windowRect);
    void PopClip();

    // Carrying out the list.
    void DrawParts(const std::vector<PixelRect>& parts);
    void DrawPart(PixelCanvas& canvas, const PixelRect& part, int depth);
    // The commands from `start` on, through `part`.
    void DrawFrom(PixelCanvas& canvas, const PixelRect& part, std::size_t start);
    void DrawWithRenderer();
    SDL_Texture* DotTexture();
    SDL_Texture* WhiteTexture();

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    SvgRasterCache& pictures_;
    SdlTextCache& texts_;
    bool redrawEverything_;
    SDL_Texture* dot_ = nullptr;
    SDL_Texture* white_ = nullptr;
    bool caretOn_ = false;
    long long redrawn_ = 0;
    std::unordered_map<const std::type_info*, std::uint8_t> roles_;
    std::unordered_map<const Image*, Look> looks_;
    std::unordered_map<const Text*, const InputField*> carets_;
    // Each effect's particles of this frame, asked for once even when the frame is listed twice.
    std::unordered_map<const ParticleEffect*, std::vector<Particle>> particles_;
    std::vector<UiVertex> mesh_;
    std::vector<CanvasVertex> corners_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<UiRect> clips_;
    std::vector<Canvas*> canvases_;  // of this frame, in drawing order
    PixelRect clip_;
    PixelRect output_;
    DrawList list_, previous_;
    bool previousInTarget_ = false;  // the previous frame was drawn by DrawParts
    DamageRegion damage_;
    std::vector<PixelRect> parts_;
    std::vector<PixelRect> covers_;  // of each command, while drawing
};

}  // namespace dh
