// Text blocks: SDL_ttf lines composed into one texture per owner.
#include "backends/sdl/sdl_text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// Turns strings into textures and keeps them per owner. Get stamps the owner's entry with the
// current frame number and calls Render when the entry has not been tried or its text or style
// differs; Render takes fonts from Font, draws each line to its own surface, composes them with
// BlendOver and uploads the result. EndFrame belongs after a frame's Get calls, because it frees
// the entries without that frame's stamp. Width shares the font map with Render, and
// TakeArrivedFont empties that map and marks the entries untried.
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Gives at least one line, even for an empty text, and keeps empty lines: "a\r\n\nb" becomes "a",
// "" and "b". The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

/// Draws `src` over `dst` at (x, y) with straight alpha, both ARGB8888.
/// (SDL's own blend ignores the destination's alpha, which darkens the
/// edges of glyphs composed on a transparent block.)
void BlendOver(SDL_Surface* src, SDL_Surface* dst, int x0, int y0) {
    for (int y = 0; y < src->h; ++y) {
        int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            Uint32 sp = s[x];
            Uint32 sa = sp >> 24;
            if (sa == 0) continue;
            Uint32 dp = d[dx];
            Uint32 da = dp >> 24;
            // Copying onto an empty pixel keeps the source colour undimmed. Past this point both
            // alphas are at least 1, so `oa` cannot be zero in the division below.
            if (sa == 255 || da == 0) {
                d[dx] = sp;
                continue;
            }
            // out = src + dst * (1 - srcA), in premultiplied terms.
            Uint32 keep = da * (255 - sa) / 255;
            // Half-opaque white (alpha 128) over opaque black: keep is 255 * 127 / 255 = 127, oa
            // is 255, and each channel becomes 255 * 128 / 255 = 128.
            Uint32 oa = sa + keep;
            auto channel = [&](int shift) {
                Uint32 sc = (sp >> shift) & 0xff, dc = (dp >> shift) & 0xff;
                return ((sc * sa + dc * keep) / oa) << shift;
            };
            d[dx] = (oa << 24) | channel(16) | channel(8) | channel(0);
        }
    }
}

}  // namespace

// Get relies on this to notice a change, so a field added to Style must be compared here too, or
// blocks would keep their old look.
bool operator==(const TextCache::Style& a, const TextCache::Style& b) {
    return a.pixelSize == b.pixelSize && a.outline == b.outline && a.bold == b.bold && a.align == b.align &&
           SameColor(a.fill, b.fill) && SameColor(a.outlineColor, b.outlineColor);
}

// Returns a reference to one of its arguments, so they must outlive the result. Without an interim
// path the main path comes back even when its file is missing.
const std::string& TextCache::FirstFont(const std::string& fontPath, const std::string& interimPath) {
    return !interimPath.empty() && !std::ifstream(fontPath).good() ? interimPath : fontPath;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, std::string interimPath) : renderer_(renderer) {
    ttfStarted_ = TTF_Init() == 0;
    const std::string& first = FirstFont(fontPath, interimPath);
    // Comparing addresses tells which argument was picked, even if both hold the same text.
    if (&first == &interimPath) awaitedPath_ = fontPath;
    UseFont(first);
}

void TextCache::UseFont(const std::string& boldPath) {
    boldPath_ = boldPath;
    regularPath_ = boldPath_;
    const std::string bold = "-Bold.ttf";
    if (boldPath_.size() > bold.size() && boldPath_.ends_with(bold)) {
        std::string regular = boldPath_.substr(0, boldPath_.size() - bold.size()) + ".ttf";
        if (std::ifstream(regular).good()) regularPath_ = regular;
    }
}

bool TextCache::FontArrived() const { return !awaitedPath_.empty() && std::ifstream(awaitedPath_).good(); }

bool TextCache::TakeArrivedFont() {
    if (!FontArrived()) return false;
    UseFont(awaitedPath_);
    // Cleared only after UseFont, which reads this same string through its reference parameter.
    // Once empty, FontArrived stays false, so the switch happens once.
    awaitedPath_.clear();
    // The keys hold size, outline and weight but no path, so fonts left here would still be found
    // and used.
    fonts_.clear();
    // Each block is rendered again when next drawn (with a new texture id,
    // so the frame redraws where it lies).
    for (auto& [owner, entry] : blocks_) entry.tried = false;
    return true;
}

TextCache::~TextCache() {
    // Emptied by hand because members are destroyed after this body, and fonts have to be closed
    // before TTF_Quit.
    blocks_.clear();
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

bool TextCache::CheckFont(const std::string& fontPath, std::string* error) {
    if (!std::ifstream(fontPath).good()) {
        if (error) {
            *error = "font not found at " + fontPath +
                     ": install the fonts-dejavu-core package (apt-get install fonts-dejavu-core) or pass a font path";
        }
        return false;
    }
    // SDL_ttf counts its starts, so this pair of TTF_Init and TTF_Quit leaves a running cache's
    // library up.
    bool started = TTF_Init() == 0;
    TTF_Font* font = started ? TTF_OpenFont(fontPath.c_str(), 16) : nullptr;
    if (!font && error) {
        *error = "font " + fontPath + " could not be opened (" + TTF_GetError() + "): pass a TrueType font path";
    }
    if (font) TTF_CloseFont(font);
    if (started) TTF_Quit();
    return font != nullptr;
}

TTF_Font* TextCache::Font(int pixelSize, int outline, bool bold) const {
    auto key = std::make_tuple(pixelSize, outline, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    SdlPtr<TTF_Font> font(TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize));
    if (font && outline > 0) TTF_SetFontOutline(font.get(), outline);
    TTF_Font* raw = font.get();
    // A null font is stored as well, so a failed open is not repeated for the same key.
    fonts_.emplace(key, std::move(font));
    return raw;
}

float TextCache::Width(std::string_view line, float fontSize, bool bold) const {
    if (line.empty() || !ttfStarted_) return 0;
    TTF_Font* font = Font(std::clamp(static_cast<int>(std::lround(fontSize)), 1, 1000), 0, bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

bool TextCache::Render(Entry& e) {
    ++renders_;
    // Dropped first, so that a failed render leaves Get returning null instead of the old picture.
    e.owned.reset();
    e.block = {};
    const Style& st = e.style;
    TTF_Font* fill = Font(st.pixelSize, 0, st.bold);
    TTF_Font* edge = st.outline > 0 ? Font(st.pixelSize, st.outline, st.bold) : nullptr;
    if (!fill || (st.outline > 0 && !edge)) return false;

    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color fillColor = edge ? st.fill : white;
    std::vector<SdlPtr<SDL_Surface>> lines;
    int width = 0;
    for (std::string_view line : SplitLines(e.text)) {
        SdlPtr<SDL_Surface> surface;
        if (!line.empty()) {
            std::string copy(line);
            SdlPtr<SDL_Surface> body(TTF_RenderUTF8_Blended(fill, copy.c_str(), fillColor));
            if (body && edge) {
                SdlPtr<SDL_Surface> rim(TTF_RenderUTF8_Blended(edge, copy.c_str(), st.outlineColor));
                if (rim) {
                    // The outlined glyphs extend `outline` pixels further on each side, so the
                    // fill is shifted by that much to sit centred in them.
                    BlendOver(body.get(), rim.get(), st.outline, st.outline);
                    body = std::move(rim);
                }
            }
            surface = std::move(body);
        }
        if (surface) width = std::max(width, surface->w);
        // Empty or failed lines stay in the list as null, so later lines keep their vertical
        // place.
        lines.push_back(std::move(surface));
    }
    if (width == 0) return false;

    const int margin = edge ? 2 * st.outline : 0;
    const int skip = TTF_FontLineSkip(fill);
    // Three lines with a skip of 33, a font height of 33 and an outline of 2 give 2 * 33 + 33 + 4
    // = 103.
    const int height = static_cast<int>(lines.size() - 1) * skip + TTF_FontHeight(fill) + margin;
    SdlPtr<SDL_Surface> block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return false;
    SDL_FillRect(block.get(), nullptr, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SDL_Surface* line = lines[i].get();
        if (!line) continue;
        int x = st.align == TextAlign::Left    ? 0
                : st.align == TextAlign::Right ? width - line->w
                                               : (width - line->w) / 2;
        // An outlined line can be taller than `skip` and reach into the next one, so lines are
        // blended rather than copied.
        BlendOver(line, block.get(), x, static_cast<int>(i) * skip);
    }
    SdlPtr<SDL_Texture> texture(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return false;
    SDL_UpdateTexture(texture.get(), nullptr, block->pixels, block->pitch);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);  // held buttons shrink their labels
    // Filled in before the move below, which empties `texture`.
    e.block = {texture.get(), width, height, NewTextureId()};
    e.owned = std::move(texture);
    return true;
}

const TextCache::Block* TextCache::Get(const void* owner, std::string_view text, const Style& style) {
    if (text.empty()) return nullptr;
    Entry& e = blocks_[owner];
    e.lastUsed = frame_;
    if (!e.tried || e.text != text || !(e.style == style)) {
        e.text.assign(text);
        e.style = style;
        e.tried = true;
        Render(e);  // a failure is not retried until the text changes
    }
    // The map keeps its elements in place as it grows, so this pointer survives Get calls for
    // other owners.
    return e.owned ? &e.block : nullptr;
}

void TextCache::EndFrame() {
    // Compared before the counter advances; the other way round, every block would be erased. An
    // owner whose text turned empty was not stamped, so its block goes here too.
    std::erase_if(blocks_, [&](const auto& kv) { return kv.second.lastUsed != frame_; });
    ++frame_;
}

}  // namespace platform
