#include "platform/backend/sdl/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/ui/TextLayout.h"

namespace dh {

namespace {
Uint8 Byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont,
                           std::size_t budget, bool keepPixels)
    : renderer_(renderer),
      regularPath_(std::move(regularFont)),
      boldPath_(std::move(boldFont)),
      budget_(budget),
      keepPixels_(keepPixels) {}

SdlTextCache::~SdlTextCache() {
    Clear();
    for (auto& [key, font] : fonts_) {
        if (font)
            TTF_CloseFont(font);
    }
}

void SdlTextCache::Clear() {
    for (Entry& e : entries_) {
        if (e.block.texture)
            SDL_DestroyTexture(e.block.texture);
    }
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void SdlTextCache::BeginFrame() {
    ++frame_;
    made_ = lacking_ = 0;
    if (fonts_.size() <= MaxOpenFonts)
        return;
    // Between frames no font is in use; the sizes still drawn open again on demand.
    for (auto& [key, font] : fonts_) {
        if (font)
            TTF_CloseFont(font);
    }
    fonts_.clear();
}

TTF_Font* SdlTextCache::Font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (!font && bold)
        font = TTF_OpenFont(regularPath_.c_str(), pixelSize);
    if (!font && !fontsFailed_) {
        fontsFailed_ = true;
        Log::Write(std::string("Font could not be opened: ") + regularPath_ + ": " + TTF_GetError());
    }
    if (font)
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

bool SdlTextCache::FontsAvailable() {
    return Font(16, false) != nullptr;
}

float SdlTextCache::Measure(std::string_view text, bool bold, int pixelSize) {
    TTF_Font* font = Font(pixelSize, bold);
    if (!font || text.empty())
        return 0;
    std::string s(text);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return float(w);
}

float SdlTextCache::LineSkip(int pixelSize) {
    TTF_Font* font = Font(pixelSize, false);
    return font ? float(TTF_FontLineSkip(font)) : 0;
}

float SdlTextCache::FontHeight(int pixelSize) {
    TTF_Font* font = Font(pixelSize, false);
    return font ? float(TTF_FontHeight(font)) : 0;
}

std::string SdlTextCache::KeyOf(const Request& r) {
    // Built every frame for every text: raw bytes, no formatting. The numbers go in as they
    // are; each span's text is preceded by its length, so no text can pass for another.
    std::string key;
    std::size_t length = 2 * sizeof(int) + 4 * sizeof(float);
    for (const TextSpan& s : r.spans)
        length += 6 + sizeof(std::size_t) + s.text.size();
    key.reserve(length);
    auto put = [&key](const auto& value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(r.pixelSize);
    // Rounded as the layout would not tell them apart.
    put(std::round(r.wrapWidth * 10) / 10);
    put(r.alignX);
    put(r.lineSpacing);
    put(r.layoutPixelSize);
    put(std::round(r.layoutWrapWidth * 10) / 10);
    for (const TextSpan& s : r.spans) {
        char style[6] = {'\x1f',
                         char(Byte(s.color.r)),
                         char(Byte(s.color.g)),
                         char(Byte(s.color.b)),
                         char(Byte(s.color.a)),
                         s.bold ? 'b' : 'r'};
        key.append(style, sizeof style);
        put(s.text.size());
        key += s.text;
    }
    return key;
}

SdlTextCache::Block SdlTextCache::Render(const Request& r) {
    Block block;
    TTF_Font* regular = Font(r.pixelSize, false);
    if (!regular)
        return block;
    const bool atLayoutSize = r.wrapWidth > 0 && r.layoutPixelSize > 0 && r.layoutWrapWidth > 0;
    const int breakSize = atLayoutSize ? r.layoutPixelSize : r.pixelSize;
    auto measure = [&](std::string_view t, bool bold) { return Measure(t, bold, breakSize); };
    std::vector<TextLine> lines =
        TextLayout::Lines(r.spans, atLayoutSize ? r.layoutWrapWidth : r.wrapWidth, measure);
    block.lineHeight = float(TTF_FontLineSkip(regular)) * r.lineSpacing;
    // A line is measured again as it is drawn, span by span: the words measured one by one
    // for wrapping add up to a little less than the whole line because of kerning.
    for (TextLine& l : lines) {
        l.width = 0;
        for (const TextSpan& span : l.spans)
            l.width += Measure(span.text, span.bold, r.pixelSize);
    }
    int fontHeight = TTF_FontHeight(regular);
    FitIntoMaxBlock(lines, block.lineHeight, fontHeight, r.pixelSize);
    float maxWidth = 0;
    for (const TextLine& l : lines)
        maxWidth = std::max(maxWidth, l.width);
    // A little room on the right for glyphs that reach past their advance.
    block.width = int(std::ceil(maxWidth)) + 2 + r.pixelSize / 8;
    block.height = int(std::ceil(block.lineHeight * float(lines.size() - 1))) + fontHeight;
    for (const TextLine& l : lines) {
        block.lineWidths.push_back(l.width);
        block.lineOffsets.push_back(std::floor((maxWidth - l.width) * r.alignX));
    }
    if (maxWidth <= 0)
        return block;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, block.width, block.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return block;
    SDL_FillRect(surface, nullptr, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float x = block.lineOffsets[i];
        int y = int(std::lround(block.lineHeight * float(i)));
        for (const TextSpan& span : lines[i].spans) {
            TTF_Font* font = Font(r.pixelSize, span.bold);
            if (!font)
                continue;
            SDL_Color c{Byte(span.color.r), Byte(span.color.g), Byte(span.color.b), 255};
            SDL_Surface* piece = TTF_RenderUTF8_Blended(font, span.text.c_str(), c);
            float advance = Measure(span.text, span.bold, r.pixelSize);
            if (piece) {
                // Pieces of one line touch but do not overlap, so copying keeps the glyphs'
                // own alpha (times the span's) instead of blending it against the empty block,
                // which would darken a translucent span's colour by its alpha once more.
                SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
                if (span.color.a < 1)
                    SDL_SetSurfaceAlphaMod(piece, Byte(span.color.a));
                SDL_Rect dst{int(std::lround(x)), y, piece->w, piece->h};
                SDL_BlitSurface(piece, nullptr, surface, &dst);
                SDL_FreeSurface(piece);
            }
            x += advance;
        }
    }
    // Apart from the picture cache's numbers (see SvgRasterCache).
    block.serial = (2ull << 62) | ++serials_;
    if (keepPixels_) {
        block.pixels.resize(std::size_t(block.width) * std::size_t(block.height));
        for (int y = 0; y < block.height; ++y) {
            std::memcpy(
                block.pixels.data() + std::size_t(y) * std::size_t(block.width),
                static_cast<const Uint8*>(surface->pixels) + std::size_t(y) * std::size_t(surface->pitch),
                std::size_t(block.width) * 4);
        }
        SDL_FreeSurface(surface);
        return block;
    }
    block.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (block.texture) {
        SDL_SetTextureBlendMode(block.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(block.texture, SDL_ScaleModeLinear);
    }
    return block;
}

void SdlTextCache::FitIntoMaxBlock(std::vector<TextLine>& lines, float lineHeight, int fontHeight,
                                   int pixelSize) {
    if (lineHeight > 0 && lines.size() > 1) {
        auto most = std::size_t(std::max(0.0f, float(kMaxBlockSide - fontHeight) / lineHeight)) + 1;
        if (lines.size() > most)
            lines.resize(most);
    }
    // The same room on the right as the block adds.
    const float room = float(kMaxBlockSide - 2 - pixelSize / 8);
    for (TextLine& line : lines) {
        if (line.width <= room)
            continue;
        float x = 0;
        std::size_t kept = 0;
        for (; kept < line.spans.size(); ++kept) {
            TextSpan& span = line.spans[kept];
            float advance = Measure(span.text, span.bold, pixelSize);
            if (x + advance <= room) {
                x += advance;
                continue;
            }
            // The longest start of the span that fits, cut between characters.
            const std::string& text = span.text;
            auto inside = [&](std::size_t at) {
                return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
            };
            auto fits = [&](std::size_t bytes) {
                return x + Measure(std::string_view(text).substr(0, bytes), span.bold, pixelSize) <= room;
            };
            // No glyph worth drawing is narrower than a sixteenth of a pixel per byte, so the
            // search never measures more of an endless text than could ever fit.
            std::size_t low = 0, high = std::min(text.size(), std::size_t(room) * 16);
            while (low < high) {
                std::size_t mid = low + (high - low + 1) / 2;
                while (mid > low && inside(mid))
                    --mid;
                if (mid == low) {
                    mid = low + 1;
                    while (inside(mid))
                        ++mid;
                    if (mid > high)
                        break;
                }
                if (fits(mid))
                    low = mid;
                else
                    high = mid - 1;
            }
            span.text.resize(low);
            if (low > 0) {
                x += Measure(span.text, span.bold, pixelSize);
                ++kept;
            }
            break;
        }
        line.spans.resize(kept);
        line.width = x;
    }
}

const SdlTextCache::Block& SdlTextCache::Get(const Request& request) {
    if (request.spans.empty())
        return empty_;
    std::string key = KeyOf(request);
    if (auto it = index_.find(key); it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        it->second->usedInFrame = frame_;
        return it->second->block;
    }
    if (cap_ > 0 && made_ >= cap_) {
        ++lacking_;
        return empty_;
    }
    ++made_;
    Block block = Render(request);
    std::size_t bytes = std::size_t(block.width) * std::size_t(block.height) * 4 + key.size();
    // What this frame draws stays (its draws are listed before any is carried out).
    while (bytes_ + bytes > budget_ && !entries_.empty() && entries_.back().usedInFrame != frame_) {
        Entry& e = entries_.back();
        if (e.block.texture)
            SDL_DestroyTexture(e.block.texture);
        bytes_ -= e.bytes;
        index_.erase(e.key);
        entries_.pop_back();
    }
    entries_.push_front({key, std::move(block), bytes, frame_});
    index_[key] = entries_.begin();
    bytes_ += bytes;
    return entries_.front().block;
}

}  // namespace dh
