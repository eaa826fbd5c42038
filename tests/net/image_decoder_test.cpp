// The picture decoder: header sizes, the size cap, and bytes that are no picture.
#include <gtest/gtest.h>

#include "backends/sdl/sdl_image_decoder.h"
#include "platform/display.h"
#include "support/png_bytes.h"

namespace {

using platform::PictureFileSize;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

/// A PNG signature and IHDR chunk claiming `w` x `h`, with no pixel data.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IHDR";
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    return s + Bytes({8, 6, 0, 0, 0, 0, 0, 0, 0});
}

TEST(PictureFileSize, ReadsTheHeaderOfEachFormat) {
    const std::string gif = "GIF89a" + Bytes({0x40, 0x01, 0xf0, 0x00});
    std::string bmp = "BM" + std::string(16, '\0') + Bytes({0x20, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff});
    // SOI, an APP0 segment of 4 bytes, then SOF0: precision 8, height 0x0102, width 0x0304.
    const std::string jpeg = Bytes({0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 1, 2, 3, 4, 3, 0, 0});
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
    };
    const Case cases[] = {
        {"png", PngHeader(640, 480), std::pair(640, 480)},
        {"gif", gif, std::pair(320, 240)},
        {"bmp, rows top down", bmp, std::pair(32, 16)},
        {"jpeg", jpeg, std::pair(0x0304, 0x0102)},
        {"html", "<html><body>hi</body></html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"cut png", PngHeader(1, 1).substr(0, 20), std::nullopt},
        {"jpeg without a frame", jpeg.substr(0, 8), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureFileSize(c.bytes), c.size);
    }
}

TEST(SdlImageDecoder, RefusesHugeClaimsBeforeDecoding) {
    platform::SdlImageDecoder decoder;
    std::string error;
    EXPECT_EQ(decoder.Decode(PngHeader(100000, 100000), error), nullptr);
    EXPECT_NE(error.find("100000x100000"), std::string::npos) << error;
    EXPECT_EQ(decoder.Decode(PngHeader(0, 10), error), nullptr);
    // Within the cap, but the data is missing.
    EXPECT_EQ(decoder.Decode(PngHeader(16, 16), error), nullptr);
    EXPECT_NE(error.find("could not be decoded"), std::string::npos) << error;
}

TEST(SdlImageDecoder, DecodesAPngToRgb) {
    platform::SdlImageDecoder decoder;
    std::string error;
    auto image = decoder.Decode(test_support::PngBytes(2, 2, 10, 20, 30), error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>({10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
}

}  // namespace
