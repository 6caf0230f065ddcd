#pragma once
// Draws texts into textures with SDL_ttf: markup spans in their colours, lines broken at line
// breaks and wrapped to a width, each line aligned in the block. Fonts are opened per pixel
// size; finished blocks are kept by content, least recently used first out, so an unchanged
// text costs nothing per frame. Colours are baked in; the text's alpha is applied when drawing.
// For the software target the blocks stay pixels (it copies them itself); what a frame uses
// stays until the next frame begins, whatever the budget.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/TextMarkup.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace dh {

struct TextLine;

class SdlTextCache {
public:
    struct Block {
        SDL_Texture* texture = nullptr;     // nullptr for an empty text, or when pixels are kept
        std::vector<std::uint32_t> pixels;  // straight alpha, rows of `width`, when pixels are kept
        std::uint64_t serial = 0;           // a new number for every block drawn
        int width = 0, height = 0;          // pixels
        float lineHeight = 0;               // pixels
        std::vector<float> lineWidths;      // pixels
        std::vector<float> lineOffsets;     // x of each line in the block, pixels
    };
    struct Request {
        std::vector<TextSpan> spans;
        int pixelSize = 28;
        float wrapWidth = 0;  // pixels; 0: no wrapping
        float alignX = 0;     // 0 left, 0.5 centre, 1 right
        float lineSpacing = 1;
        // Where the lines break: measured at this size against this width (the text's own size
        // and box, in reference pixels), as fitting and the overflow check measure them, so a
        // text drawn at another scale breaks where they said it would; fonts do not scale quite
        // evenly, and a line that just fits at one size can be a pixel too wide at another.
        // 0: at pixelSize against wrapWidth.
        int layoutPixelSize = 0;
        float layoutWrapWidth = 0;
    };
    bool Drawn(const Block& block) const { return block.texture || !block.pixels.empty(); }
    // No block is wider or taller than this many pixels, more than any screen shows: a text
    // that would be (an endless name from outside) keeps the lines and the start of each line
    // that fit, so one text can never cost the memory and time of its full size.
    static constexpr int kMaxBlockSide = 4096;

    SdlTextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont,
                 std::size_t byteBudget = 24u << 20, bool keepPixels = false);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    bool FontsAvailable();
    // The block for a request; valid until the next BeginFrame().
    const Block& Get(const Request& request);
    // Marks the start of a drawn frame; closes the fonts when too many sizes are open (a text
    // whose size animates opens one per size).
    void BeginFrame();
    // At most this many new blocks a frame (0: no limit); what is asked for past that comes back
    // empty, to be drawn in a later frame (a host without threads spreads a screen's first drawing
    // over several frames). Lacking(): how many this frame left.
    void CapNewBlocks(int perFrame) { cap_ = perFrame; }
    int Lacking() const { return lacking_; }
    static constexpr std::size_t MaxOpenFonts = 16;
    // Width in pixels of a piece of text.
    float Measure(std::string_view text, bool bold, int pixelSize);
    // Line spacing and glyph height of the regular font, pixels (0 without fonts).
    float LineSkip(int pixelSize);
    float FontHeight(int pixelSize);
    // Takes effect as blocks are next added.
    void SetBudget(std::size_t byteBudget) { budget_ = byteBudget; }
    std::size_t BytesUsed() const { return bytes_; }
    std::size_t OpenFonts() const { return fonts_.size(); }
    void Clear();

private:
    TTF_Font* Font(int pixelSize, bool bold);
    Block Render(const Request& request);
    // Drops the lines and the ends of lines that reach past kMaxBlockSide.
    void FitIntoMaxBlock(std::vector<TextLine>& lines, float lineHeight, int fontHeight, int pixelSize);
    static std::string KeyOf(const Request& request);

    struct Entry {
        std::string key;
        Block block;
        std::size_t bytes;
        long usedInFrame;
    };
    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    bool keepPixels_;
    long frame_ = 0;
    int cap_ = 0, made_ = 0, lacking_ = 0;  // CapNewBlocks, this frame
    std::uint64_t serials_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    bool fontsFailed_ = false;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    Block empty_;
};

}  // namespace dh
