// Pictures by name as SDL textures, rasterised at the size they are drawn.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backends/sdl/raster_store.h"
#include "backends/sdl/sdl_util.h"
#include "platform/log.h"

namespace platform {

/// Loads `<pictureDir>/<name>.svg` (or `.png`) once per name (a name with a
/// folder, "ads/banner", from that folder beside pictureDir) and keeps
/// rasters keyed by (name, pixel width, pixel height, greyed).
///
/// An SVG is rasterised at the size it is first drawn, and again at each
/// size it comes to rest at (asked for in many drawn frames in a row), so a
/// picture at rest is blitted unscaled and stays crisp at any window size.
/// The sizes it passes through on the way (a candy growing, bursting,
/// squashing or shrinking; a held button) are drawn from the closest raster
/// within a factor of two, scaled; past that, from a raster at the next size
/// step (quarter octaves). So a whole match rasterises each picture at a
/// handful of sizes, once each, and none while candies merely move or grow.
/// PNG pictures are uploaded once at their own size and scaled when drawn.
///
/// With a GPU renderer, rasters of up to 256 pixels a side share atlas pages,
/// so a board of candies draws from one texture and can be batched; with the
/// software renderer each raster is a texture of its own size.
class PictureCache {
public:
    enum class Packing { ByRenderer, Atlas, OwnTextures };
    /// Borrows `renderer`, which must outlive the cache. By default rasters
    /// share atlas pages on GPU renderers only.
    PictureCache(SDL_Renderer* renderer, std::string pictureDir, Packing packing = Packing::ByRenderer);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    struct Sprite {
        SDL_Texture* texture = nullptr;  ///< owned by the cache
        SDL_Rect source{};               ///< the picture's pixels within the texture
        bool opaque = false;             ///< no transparent pixels: may be copied without blending
        std::uint64_t id = 0;            ///< these pixels' number (NewTextureId)
    };

    /// The picture to draw at `w` x `h` output pixels (`grey`: a desaturated
    /// copy), or null when it cannot be loaded; that is logged once per name.
    /// The sprite stays valid until the next EndFrame().
    const Sprite* Get(const std::string& name, int w, int h, bool grey, Log& log);

    /// Keeps SVG rasters in `store` too, and reads them from there before
    /// rasterising: a window's first frames then need no rasterising after
    /// the first start.
    void KeepRastersIn(std::unique_ptr<RasterStore> store) { store_ = std::move(store); }

    /// Ends a frame; textures not drawn for a while are freed.
    void EndFrame();
    /// Pictures drawn from a raster of another size since the last EndFrame():
    /// drawing them again soon may bring rasters of their own size.
    std::uint32_t approximateCount() const { return approximate_; }

    /// SVG rasters made so far, rasterised or read from the store (tests and
    /// benchmarks).
    std::uint64_t rasterCount() const { return rasters_; }
    /// Of those, the ones read from the store.
    std::uint64_t rasterReadCount() const { return rastersRead_; }
    /// Rasterisations of a picture at a size it had been rasterised at before
    /// (its raster was freed in between).
    std::uint64_t rasterRepeatCount() const { return repeats_; }
    /// Rasters held now.
    std::size_t rasterHeldCount() const { return textures_.size(); }

    /// Largest side of a raster, in pixels; larger draws are scaled up.
    static constexpr int kMaxSide = 4096;
    /// Atlas pages: their size, the largest side packed into them, their number.
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPackedSide = 256;
    static constexpr int kMaxPages = 4;

private:
    struct Source;
    struct Key {
        std::string name;
        int w;
        int h;
        bool grey;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Sprite sprite;
        SdlPtr<SDL_Texture> owned;  // rasters too large for a page
        int page = -1;
        std::uint64_t lastUsed = 0;
    };
    /// An atlas texture filled shelf by shelf; space comes back only when the
    /// whole page is emptied.
    struct Page {
        SdlPtr<SDL_Texture> texture;
        int shelfY = 0;
        int shelfH = 0;
        int cursorX = 0;
        std::uint64_t lastUsed = 0;
    };

    Source& Load(const std::string& name, Log& log);
    const Sprite* Rasterise(Source& source, const Key& key, Log& log);
    const Sprite* Upload(SdlPtr<SDL_Surface> surface, const Key& key, bool grey);
    /// Finds room for a w x h raster: the page index and position, or false.
    bool Place(int w, int h, int& page, SDL_Point& at);
    void ResetPage(int page);
    const Sprite* Use(Entry& entry);

    SDL_Renderer* renderer_;
    std::string dir_;
    std::unordered_map<std::string, std::unique_ptr<Source>> sources_;
    std::unordered_map<Key, Entry, KeyHash> textures_;
    std::vector<Page> pages_;
    std::uint64_t frame_ = 1;
    bool packs_ = true;                            // rasters share atlas pages (GPU renderers)
    std::unique_ptr<RasterStore> store_;           // none: every raster is rasterised
    std::unordered_set<Key, KeyHash> rasterised_;  // every size ever rasterised
    std::uint64_t rasters_ = 0;
    std::uint64_t rastersRead_ = 0;
    std::uint64_t repeats_ = 0;
    std::uint32_t approximate_ = 0;
};

}  // namespace platform
