// Our GIF decoder against SDL_image's on well-formed files, and on broken ones alone.
#include "platform/gif_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"

namespace {

/// A GIF of one frame of palette indices, LZW-compressed as encoders do
/// (the table grows to 12-bit codes, then a clear), in 255-byte sub-blocks.
std::string EncodeGif(int w, int h, const std::vector<std::uint8_t>& indices, int minBits, bool interlaced,
                      int transparent = -1) {
    // GIF stores its 16-bit numbers low byte first: 300 is 0x012c and becomes 2c 01.
    auto le16 = [](int v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
    const int colours = 1 << minBits;
    std::string out = "GIF89a" + le16(w) + le16(h);
    // The high bit announces a global colour table, and the low three bits hold its size as a
    // power of two less one: with minBits 2 the byte is 0x81, for four colours.
    out += static_cast<char>(0x80 | (minBits - 1));
    out += std::string(2, '\0');
    for (int i = 0; i < colours; ++i)
        out += {static_cast<char>(i * 37), static_cast<char>(i * 91), static_cast<char>(255 - i)};
    // The graphic control extension has to come before the frame it applies to. Its flag byte of 1
    // says that the transparent index is in use.
    if (transparent >= 0) out += std::string{'!', '\xf9', 4, 1, 0, 0, static_cast<char>(transparent), 0};
    out += ',' + le16(0) + le16(0) + le16(w) + le16(h) + static_cast<char>(interlaced ? 0x40 : 0);
    out += static_cast<char>(minBits);

    std::vector<std::uint8_t> order;  // the indices in the order the data carries rows
    std::vector<int> rows;
    if (interlaced) {
        // Interlaced data carries the rows in four passes. For a height of 23 they are 0, 8, 16,
        // then 4, 12, 20, then 2, 6, 10 and so on, then the odd rows.
        for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
    } else {
        for (int y = 0; y < h; ++y) rows.push_back(y);
    }
    for (int y : rows)
        for (int x = 0; x < w; ++x) order.push_back(indices[y * w + x]);

    std::string data;
    std::uint32_t buffer = 0;
    int held = 0;
    // The two codes after the colours are reserved. With minBits 2, clear is 4, end is 5, the
    // first new entry is 6, and codes start 3 bits wide.
    const int clear = 1 << minBits, end = clear + 1;
    int bits = minBits + 1, next = clear + 2;
    auto emit = [&](int code) {
        // Codes are packed from the low bit up, so a new one goes above the bits still held, and
        // whole bytes leave from the bottom.
        buffer |= static_cast<std::uint32_t>(code) << held;
        held += bits;
        while (held >= 8) {
            data += static_cast<char>(buffer & 0xff);
            buffer >>= 8;
            held -= 8;
        }
    };
    std::map<std::string, int> table;
    auto reset = [&] {
        table.clear();
        for (int i = 0; i < clear; ++i) table[std::string(1, static_cast<char>(i))] = i;
        bits = minBits + 1;
        next = clear + 2;
    };
    reset();
    emit(clear);
    std::string run;
    for (std::uint8_t index : order) {
        // The run grows while the table knows it. At the first unknown extension the known part is
        // sent, and the extra index starts the next run.
        std::string longer = run + static_cast<char>(index);
        if (table.count(longer)) {
            run = longer;
            continue;
        }
        emit(table[run]);
        // The decoder makes each entry one code later than the encoder, so the width grows only
        // once next passes the power of two: with 3 bits, adding entry 8 makes next 9 and the
        // codes 4 bits wide. At 4096 the table is full, and the clear code must go out at the old
        // width before the reset.
        if (next < 4096) {
            table[longer] = next++;
            if (next > (1 << bits) && bits < 12) ++bits;
        } else {
            emit(clear);
            reset();
        }
        run = std::string(1, static_cast<char>(index));
    }
    if (!run.empty()) emit(table[run]);
    emit(end);
    // The last code may end inside a byte; the unused high bits stay zero.
    if (held > 0) data += static_cast<char>(buffer & 0xff);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    // A sub-block of length zero ends the picture data, and the semicolon ends the file.
    return out + '\0' + ';';
}

/// SDL_image's reading of a well-formed GIF, as RGB with transparency on white.
std::vector<std::uint8_t> SdlPixels(const std::string& gif) {
    SDL_RWops* rw = SDL_RWFromConstMem(gif.data(), static_cast<int>(gif.size()));
    SDL_Surface* raw = IMG_LoadGIF_RW(rw);
    // The GIF loader leaves the stream open, so it is closed here.
    SDL_RWclose(rw);
    EXPECT_NE(raw, nullptr) << IMG_GetError();
    if (!raw) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are found by the pitch, since a surface may pad them beyond width * 4.
            const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // A pixel with alpha 0 becomes white whatever colour it holds, which is what our
            // decoder is compared with.
            for (int c = 0; c < 3; ++c) out.push_back(p[3] ? p[c] : 255);
        }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(raw);
    return out;
}

TEST(GifDecoder, ReadsWhatSdlImageReadsFromWellFormedFiles) {
    struct Case {
        const char* what;
        int w, h, minBits;
        bool interlaced;
        int transparent;
    };
    const Case cases[] = {
        {"runs of few colours, the table filled and cleared", 300, 200, 2, false, -1},
        {"interlaced, rows not a multiple of 8", 37, 23, 4, true, -1},
        {"256 colours, one transparent", 64, 48, 8, false, 5},
        {"a single pixel", 1, 1, 2, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.w * c.h));
        // The square is taken in 64 bits because the largest case has 60000 pixels, and 59999
        // squared is about 3.6 billion, more than an int holds.
        for (int i = 0; i < c.w * c.h; ++i)  // stripes and noise: long runs and short ones
            indices[i] = static_cast<std::uint8_t>((i / 7 + (std::int64_t{i} * i) % 5) % (1 << c.minBits));
        const std::string gif = EncodeGif(c.w, c.h, indices, c.minBits, c.interlaced, c.transparent);
        std::string error;
        auto image = platform::DecodeGif(gif, error);
        ASSERT_NE(image, nullptr) << error;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        EXPECT_EQ(image->pixels, SdlPixels(gif));
    }
}

TEST(GifDecoder, BrokenDataDecodesWhatItHoldsAndNoMore) {
    std::vector<std::uint8_t> indices(40 * 30);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(1 + i % 3);
    const std::string gif = EncodeGif(40, 30, indices, 2, false);
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    };
    std::string cycle = gif;  // codes that name entries not made yet
    // The frame's descriptor takes 10 bytes from its comma, then come the code size and the first
    // block's length, so the data starts at 12. The last bytes are left alone to keep the file's
    // ending. The search relies on no earlier byte being a comma, which holds for this size and
    // these four colours.
    for (std::size_t i = gif.find(',') + 12; i + 4 < cycle.size(); i += 3) cycle[i] = '\xff';
    // The last case keeps the comma and the position, then gives a width and height of zero.
    // Strings with embedded zero bytes need their length stated, or they would stop at the first
    // one.
    const Case cases[] = {
        {"cut in its data", gif.substr(0, gif.size() / 2), true},
        {"codes past the table", cycle, true},
        {"no frame", gif.substr(0, gif.find(',')) + ";", false},
        {"a frame of no pixels only",
         gif.substr(0, gif.find(',') + 5) + std::string(4, '\0') + std::string("\0\2\0;", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto image = platform::DecodeGif(c.bytes, error);
        EXPECT_EQ(image != nullptr, c.decodes) << error;
        if (image) {
            // The picture keeps its full 40 x 30 size, 3600 bytes, even where the data ran out
            // early.
            EXPECT_EQ(image->pixels.size(), 40u * 30u * 3u);
        }
    }
}

}  // namespace
