// The picture cache: rasters packed into atlas pages, pages reused when full.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/sdl/sdl_pictures.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;

class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_RGB888));
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        ASSERT_TRUE(renderer_);
        // Atlas pages, as on a GPU renderer.
        cache_ = std::make_unique<PictureCache>(renderer_.get(), dir_.string(), PictureCache::Packing::Atlas);
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
    }
    void TearDown() override {
        cache_.reset();
        renderer_.reset();
    }

    /// Picture `i` is a solid square of a colour of its own.
    static Uint32 ColorOf(int i) {
        return 0xff000000u | ((i * 37 % 256) << 16) | ((i * 91 % 256) << 8) | (i * 53 % 256);
    }
    void WritePicture(int i) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%06x", ColorOf(i) & 0xffffff);
        std::ofstream(dir_ / ("P" + std::to_string(i) + ".svg"))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\" fill=\""
            << fill << "\"/></svg>";
    }
    /// Draws picture `i` at `side` pixels and reads its centre back.
    Uint32 Drawn(int i, int side) {
        const PictureCache::Sprite* s = cache_->Get("P" + std::to_string(i), side, side, false, log_);
        if (!s) return 0;
        EXPECT_EQ(s->source.w, side);
        EXPECT_EQ(s->source.h, side);
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_Rect out{0, 0, side, side};
        SDL_RenderCopy(renderer_.get(), s->texture, &s->source, &out);
        SDL_RenderFlush(renderer_.get());
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + (side / 2) * surface_->pitch;
        return reinterpret_cast<const Uint32*>(row)[side / 2] | 0xff000000u;
    }

    test_support::TempFolder temp_{"kb-pictures-test"};
    const std::filesystem::path dir_ = temp_.Path();
    SdlPtr<SDL_Surface> surface_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unique_ptr<PictureCache> cache_;
    Log log_;
};

TEST_F(PictureCacheTest, FullPagesAreReusedWithoutShowingStalePixels) {
    // 70 pictures of 250 px need more than the four 1024 px pages hold.
    const int count = 70, side = 250;
    for (int i = 0; i < 2 * count; ++i) WritePicture(i);
    for (int round = 0; round < 3; ++round) {
        const int first = round == 1 ? count : 0;  // A, then B, then A again
        for (int i = first; i < first + count; ++i) {
            ASSERT_EQ(Drawn(i, side), ColorOf(i)) << "picture " << i << " in round " << round;
        }
        // Each picture drawn again in the same frame still shows its own pixels.
        for (int i = first; i < first + count; i += 7) ASSERT_EQ(Drawn(i, side), ColorOf(i)) << i;
        cache_->EndFrame();
    }
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PictureCacheTest, LargePicturesGetTexturesOfTheirOwn) {
    WritePicture(1);
    EXPECT_EQ(Drawn(1, 290), ColorOf(1));  // over the packed limit of 256
    const PictureCache::Sprite* s = cache_->Get("P1", 290, 290, false, log_);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->source.x, 0);
    EXPECT_EQ(s->source.y, 0);
    int w = 0, h = 0;
    SDL_QueryTexture(s->texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 290);
    EXPECT_EQ(h, 290);
}

TEST_F(PictureCacheTest, SoftwareRendererGivesEachRasterATextureOfItsOwn) {
    WritePicture(1);
    WritePicture(2);
    PictureCache own(renderer_.get(), dir_.string());  // a software renderer: no atlas
    const PictureCache::Sprite* a = own.Get("P1", 40, 40, false, log_);
    const PictureCache::Sprite* b = own.Get("P2", 40, 40, false, log_);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->texture, b->texture);
    int w = 0, h = 0;
    SDL_QueryTexture(a->texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    // In an atlas the two share a page.
    EXPECT_EQ(cache_->Get("P1", 40, 40, false, log_)->texture, cache_->Get("P2", 40, 40, false, log_)->texture);
}

TEST_F(PictureCacheTest, SizesBetweenRastersAreServedScaledUntilTheyRest) {
    WritePicture(1);
    auto get = [&](int side) { return cache_->Get("P1", side, side, false, log_); };
    auto frame = [&] { cache_->EndFrame(); };
    ASSERT_TRUE(get(100));
    frame();
    struct Case {
        int side;     // asked for
        int served;   // raster side it is drawn from
        bool stands;  // drawn from another size (the renderer draws again)
    };
    // Within a factor of two the 100 px raster serves; beyond, a size step.
    const Case cases[] = {{100, 100, false}, {60, 100, true},  {190, 100, true},
                          {51, 100, true},   {240, 256, true}, {40, 46, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const PictureCache::Sprite* s = get(c.side);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->source.w, c.served);
        EXPECT_EQ(cache_->approximateCount() > 0, c.stands);
        frame();
    }
    EXPECT_EQ(cache_->rasterCount(), 3u) << "100 and the size steps 256 and 46";
    // A size asked for frame after frame comes to rest and gets its own raster, once.
    for (int i = 0; i < 40; ++i) {
        get(70);
        frame();
    }
    EXPECT_EQ(get(70)->source.w, 70);
    EXPECT_EQ(cache_->rasterCount(), 4u);
    EXPECT_EQ(cache_->rasterRepeatCount(), 0u);
}

TEST_F(PictureCacheTest, GreyCopyIsDesaturatedAndKeptApart) {
    WritePicture(3);
    const PictureCache::Sprite* colour = cache_->Get("P3", 20, 20, false, log_);
    const PictureCache::Sprite* grey = cache_->Get("P3", 20, 20, true, log_);
    ASSERT_TRUE(colour && grey);
    EXPECT_NE(colour, grey);
    EXPECT_EQ(cache_->rasterCount(), 2u);
}

// Rasters kept on disk: a second cache (a later start) reads what the first
// rasterised, and a changed picture is rasterised afresh.
TEST_F(PictureCacheTest, ALaterStartReadsKeptRastersAndAChangedPictureMisses) {
    const std::filesystem::path kept = dir_ / "kept";
    WritePicture(2);
    auto start = [&] {
        auto cache = std::make_unique<PictureCache>(renderer_.get(), dir_.string());
        cache->KeepRastersIn(std::make_unique<RasterStore>(kept, "test rasteriser 1"));
        return cache;
    };
    WritePicture(1);
    cache_ = start();
    EXPECT_EQ(Drawn(1, 120), ColorOf(1));
    EXPECT_EQ(cache_->rasterReadCount(), 0u);
    EXPECT_EQ(cache_->rasterCount(), 1u);

    cache_ = start();
    EXPECT_EQ(Drawn(1, 120), ColorOf(1));
    EXPECT_EQ(cache_->rasterReadCount(), 1u);

    // The same name with other contents: rasterised, not read.
    std::filesystem::copy_file(dir_ / "P2.svg", dir_ / "P1.svg", std::filesystem::copy_options::overwrite_existing);
    cache_ = start();
    EXPECT_EQ(Drawn(1, 120), ColorOf(2));
    EXPECT_EQ(cache_->rasterReadCount(), 0u);
    EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
