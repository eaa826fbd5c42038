// The sizes a picture file asks its decoder for, read from its headers alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The formats a downloaded picture may be in; anything else is refused.
enum class PictureFormat { Png, Gif, Jpeg, Bmp };

/// "PNG", "GIF", "JPEG" or "BMP".
const char* PictureFormatName(PictureFormat format);

/// What a decoder of the file will allocate: the largest width and the
/// largest height of anything it makes a picture of (for a GIF the logical
/// screen and every frame, for the other formats their one image).
struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PictureHeader&, const PictureHeader&) = default;
};

/// Reads the header of a PNG, GIF, JPEG or BMP file, walking every block a
/// decoder would meet before or between its images (every GIF frame, JPEG
/// segments up to the frame). Nothing when the bytes start no
/// such file or its headers are cut or broken where a decoder would read a
/// size. Reads each byte at most once and never outside `bytes`.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

/// One frame of a GIF file.
struct GifFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    std::string_view palette;    ///< RGB triples: the frame's own table, else the file's; may be empty
    int transparent = -1;        ///< the palette index shown as transparent, or -1
    std::uint32_t codeSize = 0;  ///< the LZW codes' minimum size in bits, as stored
    std::string_view data;       ///< the file from the frame's first data sub-block on
};

/// Walks the blocks of a GIF file (extensions, frames, the trailer; bytes
/// that start no block are passed over) and hands `frame` every frame's
/// descriptor in order until it returns false or the file ends. Gives the
/// logical screen's size; false when the bytes start no GIF or its screen
/// descriptor is cut.
bool WalkGif(std::string_view bytes, const std::function<bool(const GifFrame&)>& frame,
             std::uint32_t* screenWidth = nullptr, std::uint32_t* screenHeight = nullptr);

/// Largest width or height of a picture taken from outside the game.
inline constexpr std::uint32_t kMaxPictureSide = 4096;

/// Why a picture with this header is not decoded (a side of 0, or over
/// `maxSide`), in one sentence; empty when it may be decoded.
std::string PictureSizeProblem(const PictureHeader& header, std::uint32_t maxSide = kMaxPictureSide);

}  // namespace platform
