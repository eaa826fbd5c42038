// The SVG root rewriting that makes pictures rasterise at their drawn size.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "backends/sdl/sdl_util.h"
#include "backends/sdl/svg_size.h"

namespace {

using platform::SvgAtSize;

// Checks that SvgAtSize gives an SVG's root element a requested width and height and keeps the
// content around it. A table of RootCase rows compares the result with exact strings, an empty one
// meaning that no root was accepted. A second test rasterises a rewritten picture with SDL_image
// and looks at its size and corner pixels, so the rewriting is also judged by what gets drawn.
struct RootCase {
    const char* name;
    const char* svg;
    const char* expected;  // empty: no <svg> root
    friend void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }
};

class SvgAtSizeTest : public ::testing::TestWithParam<RootCase> {};

// The size asked for is 30 x 20 in each row, two different numbers, so swapped axes would show.
// Comparing whole strings also fixes the order: kept attributes first, then width, height and
// preserveAspectRatio.
TEST_P(SvgAtSizeTest, RewritesOnlyTheRootSize) { EXPECT_EQ(SvgAtSize(GetParam().svg, 30, 20), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Roots, SvgAtSizeTest,
    ::testing::Values(
        RootCase{
            "SizeAndViewBoxReplaced",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100"><rect/></svg>)",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="30" height="20" preserveAspectRatio="none"><rect/></svg>)"},
        RootCase{
            "ViewBoxAddedFromOldSize", R"(<svg width='64px' height="32"><g/></svg>)",
            R"(<svg viewBox="0 0 64.000000 32.000000" width="30" height="20" preserveAspectRatio="none"><g/></svg>)"},
        RootCase{"OldAspectRuleDropped", R"(<svg viewBox="0 0 4 4" preserveAspectRatio="xMidYMid"/>)",
                 R"(<svg viewBox="0 0 4 4" width="30" height="20" preserveAspectRatio="none"/>)"},
        RootCase{
            "PrologCommentAndDoctypeKept",
            "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\"> -->\n<!DOCTYPE svg>\n<svg\n viewBox=\"0 0 1 1\">x</svg>",
            "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\"> -->\n<!DOCTYPE svg>\n<svg viewBox=\"0 0 1 1\" "
            "width=\"30\" height=\"20\" preserveAspectRatio=\"none\">x</svg>"},
        RootCase{
            "AttributeValuesWithQuotesAndAngles", R"(<svg id='a"b' data-x="1>2" viewBox="0 0 1 1"></svg>)",
            R"(<svg id='a"b' data-x="1>2" viewBox="0 0 1 1" width="30" height="20" preserveAspectRatio="none"></svg>)"},
        // A size too large to be a number adds no view box of "inf".
        RootCase{"HugeOldSizeAddsNoViewBox", R"(<svg width="1e999" height="2e400"><g/></svg>)",
                 R"(<svg width="30" height="20" preserveAspectRatio="none"><g/></svg>)"},
        RootCase{"NotAnSvgDocument", "<html><svg/></html>", ""}, RootCase{"PlainText", "just text", ""},
        RootCase{"UnterminatedRoot", "<svg width=\"10", ""}, RootCase{"NearMissElementName", "<svgx/>", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SvgRasterTest, RewrittenPictureFillsAnySizeExactly) {
    // A square drawing, left half red and right half blue. Stretched to 97 x 31 it reaches both
    // sides; merely fitted it would be 31 x 31 and leave part of the width empty.
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">)"
        R"(<rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="10" fill="#0000ff"/></svg>)";
    for (auto [w, h] : {std::pair{97, 31}, {31, 97}, {44, 44}, {1, 1}, {333, 200}}) {
        const std::string sized = SvgAtSize(svg, w, h);
        // The stream reads directly from the bytes of `sized`, so the string has to outlive it.
        SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
        platform::SdlPtr<SDL_Surface> raw(IMG_LoadSizedSVG_RW(rw, w, h));
        // IMG_LoadSizedSVG_RW leaves the stream open. It is closed here, before the assertion that
        // can leave the test.
        SDL_RWclose(rw);
        ASSERT_TRUE(raw) << IMG_GetError();
        EXPECT_EQ(raw->w, w);
        EXPECT_EQ(raw->h, h);
        // At width 1 the border between the colours falls inside the only column, so no corner is
        // pure red or blue.
        if (w < 4) continue;
        platform::SdlPtr<SDL_Surface> s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        // The pitch counts bytes and a row may be padded, so the row offset comes from pitch / 4,
        // not from the width.
        auto px = [&](int x, int y) { return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]; };
        EXPECT_EQ(px(0, h - 1), 0xffff0000u) << w << "x" << h << ": stretched, not fitted";
        EXPECT_EQ(px(w - 1, 0), 0xff0000ffu) << w << "x" << h;
    }
}

}  // namespace
