// Picture loading, SVG rasterising at drawn size, and the texture cache.
#include "backends/sdl/sdl_pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "backends/sdl/svg_size.h"
#include "platform/files.h"

namespace platform {

namespace {

/// A size asked for in this many drawn frames in a row, with no raster of
/// its own, gets one: the picture has come to rest at that size.
constexpr std::uint64_t kSettleFrames = 30;
/// A raster serves draws from half to twice its size while a picture moves
/// through sizes (growing, bursting, squashing); beyond that the picture gets
/// a raster at a size step.
constexpr float kMaxServeRatio = 2.0f;
/// Textures not drawn for this many frames are freed.
constexpr std::uint64_t kKeepFrames = 600;
/// Smallest size step, in pixels.
constexpr float kFirstStep = 8;

/// Largest SVG text read: the game's pictures are a few kilobytes each.
constexpr std::size_t kMaxSvgBytes = 16 * kMiB;

/// Turns the pixels of an ARGB8888 surface to their luminance.
void Desaturate(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = row[x];
            Uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            Uint32 l = (r * 77 + g * 150 + b * 29) >> 8;
            row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
    }
    SDL_UnlockSurface(s);
}

bool IsOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

/// The size step at or above `side` pixels: 8 * 2^(k/4), rounded up.
int StepAtOrAbove(int side) {
    if (side <= kFirstStep) return static_cast<int>(kFirstStep);
    int k = static_cast<int>(std::ceil(4 * std::log2(side / kFirstStep) - 1e-4));
    int step = static_cast<int>(std::ceil(kFirstStep * std::exp2(k / 4.0f) - 1e-3f));
    return std::max(step, side);
}

}  // namespace

struct PictureCache::Source {
    enum class Kind { Missing, Svg, Png } kind = Kind::Missing;
    std::string svg;          // document text of an SVG picture
    SdlPtr<SDL_Surface> png;  // decoded PNG picture (ARGB8888)
    // Sizes rasterised (some may have been freed since), colour and grey.
    std::vector<SDL_Point> sizes[2];
    // The size last served from another raster, and since when (drawn frames).
    SDL_Point pending{0, 0};
    bool pendingGrey = false;
    std::uint64_t pendingSince = 0;
    std::uint64_t pendingLast = 0;
};

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.name);
    h ^= (static_cast<std::size_t>(k.w) * 0x9E3779B1u) + (static_cast<std::size_t>(k.h) << 20) +
         (k.grey ? 0x5bd1e995u : 0);
    return h;
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::string pictureDir, Packing packing)
    : renderer_(renderer), dir_(std::move(pictureDir)) {
    // Atlas pages let a GPU draw a board of candies in one batch; a software
    // renderer gains nothing from them and would hold their empty space.
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    packs_ = packing == Packing::Atlas || (packing == Packing::ByRenderer && !software);
}

PictureCache::~PictureCache() = default;

PictureCache::Source& PictureCache::Load(const std::string& name, Log& log) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return *it->second;
    auto source = std::make_unique<Source>();
    // "ads/banner" lies beside the pictures folder, in the assets' ads/.
    std::string base = dir_;
    if (name.find('/') != std::string::npos && name.find("..") == std::string::npos) {
        const auto slash = dir_.find_last_of('/');
        base = slash == std::string::npos ? "." : dir_.substr(0, slash);
    }
    const std::string svgPath = JoinPath(base, name + ".svg");
    const std::string pngPath = JoinPath(base, name + ".png");
    std::error_code ec;
    if (std::filesystem::exists(svgPath, ec)) {
        std::string error;
        if (auto text = ReadFileLimited(svgPath, kMaxSvgBytes, error)) {
            source->svg = std::move(*text);
            source->kind = Source::Kind::Svg;
        } else {
            log.Error("picture \"" + name + "\" could not be read (" + error + "); it is not drawn");
        }
    } else if (std::ifstream(pngPath).good()) {
        SdlPtr<SDL_Surface> raw(IMG_Load(pngPath.c_str()));
        if (raw) source->png.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (source->png) {
            source->kind = Source::Kind::Png;
        } else {
            log.Error("picture \"" + name + "\" could not be read from " + pngPath + " (" + IMG_GetError() +
                      "); it is not drawn");
        }
    } else {
        log.Error("picture \"" + name + "\" not found (looked for " + svgPath + " and .png); it is not drawn");
    }
    return *sources_.emplace(name, std::move(source)).first->second;
}

void PictureCache::ResetPage(int page) {
    std::erase_if(textures_, [&](const auto& kv) { return kv.second.page == page; });
    Page& p = pages_[page];
    p.shelfY = p.shelfH = p.cursorX = 0;
}

bool PictureCache::Place(int w, int h, int& page, SDL_Point& at) {
    constexpr int kPad = 2;  // keeps filtering from bleeding between neighbours
    if (!packs_ || w > kMaxPackedSide || h > kMaxPackedSide) return false;
    auto tryPage = [&](Page& p) {
        if (p.cursorX + w + kPad > kPageSize) {  // next shelf
            p.shelfY += p.shelfH;
            p.cursorX = 0;
            p.shelfH = 0;
        }
        if (p.shelfY + h + kPad > kPageSize) return false;
        at = {p.cursorX + kPad, p.shelfY + kPad};
        p.cursorX += w + kPad;
        p.shelfH = std::max(p.shelfH, h + kPad);
        return true;
    };
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Only the open shelf and those below it can take more.
        Page copy{nullptr, pages_[i].shelfY, pages_[i].shelfH, pages_[i].cursorX, 0};
        if (tryPage(copy)) {
            tryPage(pages_[i]);
            page = static_cast<int>(i);
            return true;
        }
    }
    if (static_cast<int>(pages_.size()) < kMaxPages) {
        Page fresh;
        fresh.texture.reset(
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize));
        if (!fresh.texture) return false;
        SDL_SetTextureBlendMode(fresh.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(fresh.texture.get(), SDL_ScaleModeLinear);
        pages_.push_back(std::move(fresh));
        page = static_cast<int>(pages_.size() - 1);
        return tryPage(pages_.back());
    }
    // All pages are full: empty the one drawn longest ago, unless every page
    // is in use this frame (then the raster gets a texture of its own).
    int oldest = 0;
    for (std::size_t i = 1; i < pages_.size(); ++i)
        if (pages_[i].lastUsed < pages_[oldest].lastUsed) oldest = static_cast<int>(i);
    if (pages_[oldest].lastUsed == frame_) return false;
    ResetPage(oldest);
    page = oldest;
    return tryPage(pages_[oldest]);
}

const PictureCache::Sprite* PictureCache::Upload(SdlPtr<SDL_Surface> surface, const Key& key, bool grey) {
    if (grey) Desaturate(surface.get());
    Entry entry;
    entry.lastUsed = frame_;
    entry.sprite.opaque = IsOpaque(surface.get());
    entry.sprite.id = NewTextureId();
    int page = -1;
    SDL_Point at{};
    if (Place(surface->w, surface->h, page, at)) {
        entry.page = page;
        entry.sprite.texture = pages_[page].texture.get();
        entry.sprite.source = {at.x, at.y, surface->w, surface->h};
        pages_[page].lastUsed = frame_;
        SDL_UpdateTexture(entry.sprite.texture, &entry.sprite.source, surface->pixels, surface->pitch);
    } else {
        entry.owned.reset(
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h));
        if (!entry.owned) return nullptr;
        SDL_UpdateTexture(entry.owned.get(), nullptr, surface->pixels, surface->pitch);
        SDL_SetTextureBlendMode(entry.owned.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.owned.get(), SDL_ScaleModeLinear);
        entry.sprite.texture = entry.owned.get();
        entry.sprite.source = {0, 0, surface->w, surface->h};
    }
    auto [it, inserted] = textures_.insert_or_assign(key, std::move(entry));
    return &it->second.sprite;
}

const PictureCache::Sprite* PictureCache::Rasterise(Source& source, const Key& key, Log& log) {
    const std::string sized = SvgAtSize(source.svg, key.w, key.h);
    if (sized.empty()) {
        log.Error("picture \"" + key.name + "\" is not an SVG document (no <svg> element); it is not drawn");
        source.kind = Source::Kind::Missing;
        source.svg.clear();
        return nullptr;
    }
    ++rasters_;
    if (!rasterised_.insert(key).second) ++repeats_;
    SdlPtr<SDL_Surface> surface;
    if (store_) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, key.w, key.h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface && store_->Read(sized, key.w, key.h, surface->pixels, surface->pitch)) {
            ++rastersRead_;
            return Upload(std::move(surface), key, key.grey);
        }
        surface.reset();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
    SdlPtr<SDL_Surface> raw(rw ? IMG_LoadSizedSVG_RW(rw, key.w, key.h) : nullptr);
    if (rw) SDL_RWclose(rw);
    if (raw) surface.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (surface && store_ && surface->w == key.w && surface->h == key.h)
        store_->Write(sized, key.w, key.h, surface->pixels, surface->pitch, log);
    if (!surface) {
        log.Error("picture \"" + key.name + "\" could not be rasterised (" + SDL_GetError() + "); it is not drawn");
        source.kind = Source::Kind::Missing;
        source.svg.clear();
        return nullptr;
    }
    return Upload(std::move(surface), key, key.grey);
}

const PictureCache::Sprite* PictureCache::Get(const std::string& name, int w, int h, bool grey, Log& log) {
    Source& source = Load(name, log);
    switch (source.kind) {
        case Source::Kind::Missing:
            return nullptr;
        case Source::Kind::Png: {
            Key key{name, 0, 0, grey};
            if (auto it = textures_.find(key); it != textures_.end()) return Use(it->second);
            SdlPtr<SDL_Surface> copy(SDL_DuplicateSurface(source.png.get()));
            return copy ? Upload(std::move(copy), key, grey) : nullptr;
        }
        case Source::Kind::Svg:
            break;
    }
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    Key key{name, w, h, grey};
    if (auto it = textures_.find(key); it != textures_.end()) return Use(it->second);

    auto& sizes = source.sizes[grey ? 1 : 0];
    std::erase_if(sizes, [&](SDL_Point p) { return !textures_.contains(Key{name, p.x, p.y, grey}); });
    if (sizes.empty()) {  // the first draw of this picture
        sizes.push_back({w, h});
        return Rasterise(source, key, log);
    }

    // A size between rasters: serve it from the closest one in reach, until
    // it has been asked for long enough to count as a resting size.
    const bool same = source.pending.x == w && source.pending.y == h && source.pendingGrey == grey &&
                      source.pendingLast + 1 >= frame_;
    if (!same) {
        source.pending = {w, h};
        source.pendingGrey = grey;
        source.pendingSince = frame_;
    }
    source.pendingLast = frame_;
    if (frame_ - source.pendingSince >= kSettleFrames) {
        sizes.push_back({w, h});
        return Rasterise(source, key, log);
    }
    const SDL_Point* best = nullptr;
    float bestCost = 0;
    for (const SDL_Point& p : sizes) {
        const float rx = static_cast<float>(p.x) / w, ry = static_cast<float>(p.y) / h;
        const float lo = std::min(rx, ry), hi = std::max(rx, ry);
        if (lo < 1 / kMaxServeRatio || hi > kMaxServeRatio) continue;
        // Scaling down looks better than scaling up; then the nearer the better.
        const float cost = (lo < 1 ? 4 : 1) * std::max(std::fabs(std::log2(rx)), std::fabs(std::log2(ry)));
        if (!best || cost < bestCost) {
            best = &p;
            bestCost = cost;
        }
    }
    if (best) {
        ++approximate_;
        return Use(textures_.find(Key{name, best->x, best->y, grey})->second);
    }
    // Out of reach of every raster (a candy growing big): a raster at the
    // next larger size step, which serves the sizes around it in turn.
    const int side = std::max(w, h);
    const float f = static_cast<float>(StepAtOrAbove(side)) / side;
    Key stepped{name, std::clamp(static_cast<int>(std::lround(w * f)), 1, kMaxSide),
                std::clamp(static_cast<int>(std::lround(h * f)), 1, kMaxSide), grey};
    if (auto it = textures_.find(stepped); it != textures_.end()) return Use(it->second);
    sizes.push_back({stepped.w, stepped.h});
    ++approximate_;
    return Rasterise(source, stepped, log);
}

const PictureCache::Sprite* PictureCache::Use(Entry& entry) {
    entry.lastUsed = frame_;
    if (entry.page >= 0) pages_[entry.page].lastUsed = frame_;
    return &entry.sprite;
}

void PictureCache::EndFrame() {
    approximate_ = 0;
    if (frame_ % 60 == 0) {
        std::erase_if(textures_, [&](const auto& kv) { return kv.second.lastUsed + kKeepFrames < frame_; });
        // A page left without rasters is reused from the top.
        std::vector<bool> live(pages_.size(), false);
        for (const auto& [key, entry] : textures_)
            if (entry.page >= 0) live[entry.page] = true;
        for (std::size_t i = 0; i < pages_.size(); ++i)
            if (!live[i]) pages_[i].shelfY = pages_[i].shelfH = pages_[i].cursorX = 0;
    }
    ++frame_;
}

}  // namespace platform
