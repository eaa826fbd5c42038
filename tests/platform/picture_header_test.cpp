// The picture header reader: the sizes each format's decoder would allocate.
#include "platform/picture_header.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using platform::PictureFormat;
using platform::PictureHeader;
using platform::ReadPictureHeader;

// Builds small picture files byte by byte and checks which format and size ReadPictureHeader gives
// for them, or that it gives nothing. The number helpers write values in the byte order a format
// uses, and the format helpers join those bytes into a header just long enough to be read. One
// table feeds whole, cut and odd files to the reader. The last test skips the bytes and hands
// finished headers to PictureSizeProblem, which turns a size into an error text or an empty
// string.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}
// Low byte first, as GIF and BMP store numbers: 300 is 0x012c and gives 2c 01. v has to fit in 16
// bits, since Bytes keeps just the low 8 bits of the upper part.
std::string Le16(unsigned v) { return Bytes({static_cast<int>(v & 0xff), static_cast<int>(v >> 8)}); }
std::string Le32(std::uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }
// High byte first, as PNG stores numbers: 640 is 0x0280 and gives 00 00 02 80.
std::string Be32(std::uint32_t v) {
    return Bytes({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                  static_cast<int>(v & 0xff)});
}

// length changes only the chunk's length field; 13 bytes of IHDR data follow whatever it says, so
// 12 gives a chunk that contradicts itself. The checksum after them is four zero bytes, so the
// reader must take the sizes without checking it.
std::string Png(std::uint32_t w, std::uint32_t h, std::uint32_t length = 13) {
    return "\x89PNG\r\n\x1a\n" + Be32(length) + "IHDR" + Be32(w) + Be32(h) + Bytes({8, 6, 0, 0, 0, 0, 0, 0, 0});
}

/// A GIF's start: the logical screen, with a global table of two colours.
std::string GifScreen(unsigned w, unsigned h) {
    // 0x80 flags a global table and its low bits of 0 mean two colours, 6 bytes. The screen is
    // thus 19 bytes; with a frame of 15 and the trailer it makes the 35-byte file in the table.
    return "GIF89a" + Le16(w) + Le16(h) + Bytes({0x80, 0, 0, 0, 0, 0, 255, 255, 255});
}
/// One frame: its descriptor and a tiny data block.
std::string GifFrame(unsigned w, unsigned h, bool localTable = false) {
    std::string s = "," + Le16(0) + Le16(0) + Le16(w) + Le16(h) + Bytes({localTable ? 0x80 : 0});
    if (localTable) s += std::string(6, '\0');
    // The data is a code size, one block of 2 bytes and a closing 0. A reader has to step over it
    // to find the next frame.
    return s + Bytes({2, 2, 0x44, 0x01, 0});
}
const std::string kGraphicControl = Bytes({'!', 0xf9, 4, 1, 0, 0, 0, 0});

// The height is written before the width, as a JPEG frame header has it. The segment length stays
// 11, which fits one component, even when components says 3.
std::string Jpeg(int marker, int components, unsigned w, unsigned h) {
    // SOI, an APP0 segment of 4 bytes, fill bytes, then the frame header.
    return Bytes({0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xff, marker, 0, 11, 8}) +
           Bytes({static_cast<int>(h >> 8), static_cast<int>(h & 0xff), static_cast<int>(w >> 8),
                  static_cast<int>(w & 0xff), components, 1, 0x11, 0});
}

std::string Bmp(std::uint32_t infoSize, std::uint32_t w, std::uint32_t h) {
    std::string s = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(infoSize);
    // The 12-byte header holds 16-bit sizes. The other sizes use 32-bit fields and get 40 bytes
    // here, even when infoSize says 124.
    if (infoSize == 12) return s + Le16(w) + Le16(h) + Le16(1) + Le16(24);
    return s + Le32(w) + Le32(h) + Le16(1) + Le16(24) + std::string(24, '\0');
}

TEST(PictureHeader, ReadsWhatEachFormatsDecoderAllocates) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<PictureHeader> header;
    };
    // For a GIF each side is the largest seen on its own: an 8x8 screen with a 9000x3 frame gives
    // 9000x8. The cuts fall inside a size: 20 bytes of PNG end before the height, and 6 bytes of a
    // GIF frame end after half its width.
    const Case cases[] = {
        {"png", Png(640, 480), PictureHeader{PictureFormat::Png, 640, 480}},
        {"png claiming 2^31 a side", Png(0x80000000u, 1), PictureHeader{PictureFormat::Png, 0x80000000u, 1}},
        {"png whose IHDR is not 13 bytes", Png(1, 1, 12), std::nullopt},
        {"png cut in its IHDR", Png(1, 1).substr(0, 20), std::nullopt},
        {"gif: screen and frame alike", GifScreen(10, 10) + GifFrame(10, 10) + ";",
         PictureHeader{PictureFormat::Gif, 10, 10}},
        // The 35-byte file of the report: a 10x10 screen whose one frame is 65535x65535.
        {"gif frame larger than its screen", GifScreen(10, 10) + GifFrame(65535, 65535) + ";",
         PictureHeader{PictureFormat::Gif, 65535, 65535}},
        {"gif: the second frame is the large one, after extensions and a local table",
         GifScreen(8, 8) + kGraphicControl + GifFrame(8, 8) + kGraphicControl + GifFrame(9000, 3, true) + ";",
         PictureHeader{PictureFormat::Gif, 9000, 8}},
        {"gif: stray bytes before a frame are passed over", GifScreen(4, 4) + "xyz" + GifFrame(5000, 4),
         PictureHeader{PictureFormat::Gif, 5000, 4}},
        {"gif: a frame after the trailer is not read", GifScreen(4, 4) + ";" + GifFrame(5000, 4),
         PictureHeader{PictureFormat::Gif, 4, 4}},
        {"gif cut inside a frame descriptor", GifScreen(4, 4) + GifFrame(5000, 4).substr(0, 6),
         PictureHeader{PictureFormat::Gif, 4, 4}},
        {"gif cut in its screen", GifScreen(4, 4).substr(0, 9), std::nullopt},
        {"jpeg", Jpeg(0xc0, 3, 0x0304, 0x0102), PictureHeader{PictureFormat::Jpeg, 0x0304, 0x0102}},
        {"progressive grey jpeg", Jpeg(0xc2, 1, 64, 32), PictureHeader{PictureFormat::Jpeg, 64, 32}},
        {"jpeg of two components", Jpeg(0xc0, 2, 64, 32), std::nullopt},
        {"jpeg whose scan comes before a frame", Jpeg(0xda, 3, 64, 32), std::nullopt},
        {"jpeg without a frame", Jpeg(0xc0, 3, 1, 1).substr(0, 8), std::nullopt},
        {"bmp", Bmp(40, 32, 16), PictureHeader{PictureFormat::Bmp, 32, 16}},
        {"bmp, rows top down", Bmp(124, 32, static_cast<std::uint32_t>(-16)),
         PictureHeader{PictureFormat::Bmp, 32, 16}},
        {"bmp of the oldest header, 16-bit sizes", Bmp(12, 300, 200), PictureHeader{PictureFormat::Bmp, 300, 200}},
        {"bmp of a negative width", Bmp(40, static_cast<std::uint32_t>(-5), 5), std::nullopt},
        {"bmp cut before its sizes", "BM" + Le32(0), std::nullopt},
        {"html", "<html><body>hi</body></html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"an icon, which the decoder does not take", Bytes({0, 0, 1, 0, 1, 0, 16, 16}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional equals only another empty one, so a refused file cannot pass for one
        // with a size.
        EXPECT_EQ(ReadPictureHeader(c.bytes), c.header);
    }
}

// An empty text means the size is taken. 4096 a side is the last that passes, 4097 on one side is
// enough to fail, and so is a side of 0.
TEST(PictureHeader, SizeProblemNamesTheSizeAndTheLimit) {
    EXPECT_EQ(platform::PictureSizeProblem({PictureFormat::Png, 4096, 4096}), "");
    EXPECT_EQ(platform::PictureSizeProblem({PictureFormat::Gif, 65535, 65535}),
              "the GIF picture asks for 65535x65535 pixels; at most 4096 a side is taken");
    EXPECT_NE(platform::PictureSizeProblem({PictureFormat::Bmp, 0, 10}), "");
    EXPECT_NE(platform::PictureSizeProblem({PictureFormat::Jpeg, 4097, 1}), "");
}

}  // namespace
