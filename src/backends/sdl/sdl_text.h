// Texts rendered with SDL_ttf into textures, re-rendered only when they change.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/sdl/sdl_util.h"
#include "engine/ui.h"
#include "platform/text_measure.h"

namespace platform {

/// One text block per owner (a text element, the toast): lines split at
/// '\n', each aligned within the block. A block is rendered again only when
/// its text or style changes, and freed when its owner was not drawn in a
/// frame. Fonts are opened once per pixel size. It measures texts too, with
/// the same fonts at the reference size.
class TextCache final : public TextMeasure {
public:
    /// Borrows `renderer`, which must outlive the cache. `fontPath` is the
    /// bold TrueType font; the regular weight is looked for beside it
    /// ("DejaVuSans-Bold.ttf" -> "DejaVuSans.ttf") and falls back to the bold.
    /// `interimPath` (optional, named the same way) stands in while the file
    /// at `fontPath` has not arrived yet: the browser downloads the whole
    /// fonts after the first frame, and the first screens are drawn with a
    /// cut of them that holds the game's own characters.
    TextCache(SDL_Renderer* renderer, std::string fontPath, std::string interimPath = {});
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Whether the font file can be opened; on failure `error` says why.
    static bool CheckFont(const std::string& fontPath, std::string* error);
    /// The font a cache made with these paths starts with (the one to check).
    static const std::string& FirstFont(const std::string& fontPath, const std::string& interimPath);

    struct Style {
        int pixelSize = 28;  ///< em size in output pixels
        int outline = 0;     ///< outline width in output pixels; 0 for none
        bool bold = true;
        TextAlign align = TextAlign::Center;
        /// Fill and outline colours are baked into the texture only when the
        /// text has an outline; otherwise the block is white and tinted when
        /// drawn, so colour changes cost no rendering.
        SDL_Color fill{255, 255, 255, 255};
        SDL_Color outlineColor{0, 0, 0, 255};
        friend bool operator==(const Style&, const Style&);
    };
    struct Block {
        SDL_Texture* texture = nullptr;  ///< owned by the cache
        int w = 0;                       ///< pixels
        int h = 0;
        std::uint64_t id = 0;  ///< these pixels' number (NewTextureId)
    };

    /// The rendered block for `owner`, or null for an empty text (or when
    /// rendering failed). Valid until the next EndFrame().
    const Block* Get(const void* owner, std::string_view text, const Style& style);

    /// Ends a frame: blocks whose owner was not drawn in it are freed.
    void EndFrame();

    /// Whether the interim font stands in and the awaited one has arrived
    /// since (its file is there): the next frame must be drawn again.
    bool FontArrived() const;
    /// Switches to the awaited font once it has arrived: every block is
    /// rendered again with it. True when it switched.
    bool TakeArrivedFont();
    /// Whether the interim font is in use.
    bool interim() const { return !awaitedPath_.empty(); }

    /// Blocks rendered so far (tests and benchmarks).
    std::uint64_t renderCount() const { return renders_; }
    std::size_t blockCount() const { return blocks_.size(); }

    /// The width SDL_ttf gives the line at `fontSize` pixels (the reference
    /// size), in reference pixels; 0 when the font cannot be opened.
    float Width(std::string_view line, float fontSize, bool bold) const override;

private:
    struct Entry {
        std::string text;
        Style style;
        Block block;
        SdlPtr<SDL_Texture> owned;
        std::uint64_t lastUsed = 0;
        bool tried = false;
    };
    TTF_Font* Font(int pixelSize, int outline, bool bold) const;
    bool Render(Entry& entry);

    /// Sets the bold and regular paths from the bold one.
    void UseFont(const std::string& boldPath);

    SDL_Renderer* renderer_;
    std::string boldPath_;
    std::string regularPath_;
    std::string awaitedPath_;  // the font the interim one stands in for; empty once it is used
    mutable std::map<std::tuple<int, int, bool>, SdlPtr<TTF_Font>> fonts_;
    std::unordered_map<const void*, Entry> blocks_;
    std::uint64_t frame_ = 1;
    std::uint64_t renders_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace platform
