// The picture decoder: header sizes, the size cap, and bytes that are no picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "backends/sdl/sdl_image_decoder.h"
#include "platform/display.h"
#include "support/png_bytes.h"

namespace {

// Takes ints so that values above 0x7f can be listed without a cast; each is cut down to one byte.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

/// A PNG signature and IHDR chunk claiming `w` x `h`, with no pixel data.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    // 13 is the length of the IHDR data: two sizes of 4 bytes and 5 single bytes.
    std::string s = "\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IHDR";
    // PNG stores numbers with the highest byte first: 640 is 0x0280 and becomes 00 00 02 80.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    // Bit depth 8, colour type 6 (RGBA) and three zero fields; the last four zeros stand in the
    // place of the checksum.
    return s + Bytes({8, 6, 0, 0, 0, 0, 0, 0, 0});
}

TEST(SdlImageDecoder, RefusesHugeClaimsBeforeDecoding) {
    platform::SdlImageDecoder decoder;
    std::string error;
    EXPECT_EQ(decoder.Decode(PngHeader(100000, 100000), error), nullptr);
    EXPECT_NE(error.find("100000x100000"), std::string::npos) << error;
    // 35 bytes: a 10x10 logical screen whose one frame is 65535x65535, which
    // the GIF decoder would allocate (16 GB) from the frame's own descriptor.
    const std::string gif = "GIF89a" + Bytes({10, 0, 10, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}) +
                            Bytes({',', 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 2, 2, 0x44, 0x01, 0, ';'});
    ASSERT_EQ(gif.size(), 35u);
    EXPECT_EQ(decoder.Decode(gif, error), nullptr);
    EXPECT_EQ(error, "the GIF picture asks for 65535x65535 pixels; at most 4096 a side is taken");
    EXPECT_EQ(decoder.Decode(PngHeader(0, 10), error), nullptr);
    // Within the cap, but the data is missing.
    EXPECT_EQ(decoder.Decode(PngHeader(16, 16), error), nullptr);
    EXPECT_NE(error.find("could not be decoded"), std::string::npos) << error;
}

/// A 1x1 JPEG of one colour, written by SDL_image.
std::string JpegBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 24, SDL_PIXELFORMAT_RGB24);
    auto* p = static_cast<std::uint8_t*>(s->pixels);
    p[0] = r, p[1] = g, p[2] = b;
    std::string out(4096, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(IMG_SaveJPG_RW(s, rw, 0, 100), 0) << IMG_GetError();
    out.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

TEST(SdlImageDecoder, DecodesEachFormatToRgb) {
    // A 24-bit BMP of one pixel: file header, info header, one padded row (BGR).
    const std::string bmp = "BM" + Bytes({58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                                          0,  0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 4, 0, 0, 0}) +
                            std::string(16, '\0') + Bytes({30, 20, 10, 0});
    // A 1x1 GIF whose one pixel is the second colour of its table.
    const std::string gif =
        "GIF89a" + Bytes({1, 0, 1,   0, 0x80, 0, 0, 0, 0, 0, 200, 100, 50, '!', 0xf9, 4,    0, 0,  0,
                          0, 0, ',', 0, 0,    0, 0, 1, 0, 1, 0,   0,   2,  2,   0x4c, 0x01, 0, ';'});
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
        std::vector<std::uint8_t> first;  // the first pixel
        int tolerance;
    };
    const Case cases[] = {
        {"png", test_support::PngBytes(3, 2, 10, 20, 30), 3, 2, {10, 20, 30}, 0},
        {"bmp", bmp, 1, 1, {10, 20, 30}, 0},
        {"gif", gif, 1, 1, {200, 100, 50}, 0},
        {"jpeg", JpegBytes(200, 100, 50), 1, 1, {200, 100, 50}, 6},
    };
    platform::SdlImageDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto image = decoder.Decode(c.bytes, error);
        ASSERT_NE(image, nullptr) << error;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.w * c.h * 3));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(image->pixels[i], c.first[i], c.tolerance) << i;
    }
}

TEST(SdlImageDecoder, RefusesFormatsWhoseSizesAreNotChecked) {
    // SDL_image would read these (an icon, a TGA-less QOI, a PNM), but their
    // sizes are never checked, so they are not taken.
    platform::SdlImageDecoder decoder;
    for (const std::string& bytes : {Bytes({0, 0, 1, 0, 1, 0, 255, 255, 0, 0}), std::string("qoif\0\0\xff\xff"),
                                     std::string("P6\n65535 65535\n255\n")}) {
        std::string error;
        EXPECT_EQ(decoder.Decode(bytes, error), nullptr);
        EXPECT_NE(error.find("not a PNG, JPEG, GIF or BMP"), std::string::npos) << error;
    }
}

}  // namespace
