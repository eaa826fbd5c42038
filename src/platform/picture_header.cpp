// Picture headers read without decoding: the sizes each format's decoder allocates.
#include "platform/picture_header.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace platform {

namespace {

/// Bytes read through bounds checks: a read past the end yields nothing.
class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}

    std::size_t at() const { return at_; }
    bool Has(std::size_t n) const { return n <= b_.size() - at_; }
    void Skip(std::size_t n) { at_ += std::min(n, b_.size() - at_); }
    std::optional<std::uint32_t> Byte() {
        if (!Has(1)) return std::nullopt;
        return static_cast<std::uint8_t>(b_[at_++]);
    }
    std::optional<std::uint32_t> Little16() {
        if (!Has(2)) return std::nullopt;
        const std::uint32_t v = U8(at_) | (U8(at_ + 1) << 8);
        at_ += 2;
        return v;
    }
    std::optional<std::uint32_t> Big16() {
        if (!Has(2)) return std::nullopt;
        const std::uint32_t v = (U8(at_) << 8) | U8(at_ + 1);
        at_ += 2;
        return v;
    }
    std::optional<std::uint32_t> Little32() {
        auto lo = Little16(), hi = Little16();
        if (!lo || !hi) return std::nullopt;
        return *lo | (*hi << 16);
    }
    std::optional<std::uint32_t> Big32() {
        auto hi = Big16(), lo = Big16();
        if (!hi || !lo) return std::nullopt;
        return (*hi << 16) | *lo;
    }

private:
    std::uint32_t U8(std::size_t i) const { return static_cast<std::uint8_t>(b_[i]); }
    std::string_view b_;
    std::size_t at_ = 0;
};

std::optional<PictureHeader> Png(std::string_view b) {
    // The IHDR chunk must come first, 13 bytes long; a decoder sizes its
    // rows from it and refuses any other start.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    Reader r(b.substr(8));
    if (r.Big32() != 13u) return std::nullopt;
    r.Skip(4);
    const auto w = r.Big32(), h = r.Big32();
    return PictureHeader{PictureFormat::Png, *w, *h};
}

/// Skips GIF data sub-blocks up to and including the empty one that ends them.
bool SkipSubBlocks(Reader& r) {
    while (auto size = r.Byte()) {
        if (*size == 0) return true;
        r.Skip(*size);
    }
    return false;
}

/// A colour table of 2^(n+1) colours when `flags` says there is one.
std::string_view ColourTable(Reader& r, std::string_view b, std::uint32_t flags) {
    if (!(flags & 0x80)) return {};
    const std::size_t size = 3u << ((flags & 7) + 1);
    const std::string_view table = b.substr(std::min(r.at(), b.size()), size);
    r.Skip(size);
    return table;
}

std::optional<PictureHeader> Gif(std::string_view b) {
    PictureHeader header{PictureFormat::Gif};
    bool read = WalkGif(
        b,
        [&](const GifFrame& frame) {
            header.width = std::max(header.width, frame.width);
            header.height = std::max(header.height, frame.height);
            return true;
        },
        &header.width, &header.height);
    if (!read) return std::nullopt;
    return header;
}

std::optional<PictureHeader> Jpeg(std::string_view b) {
    Reader r(b.substr(2));
    // Segments up to the first frame header; the decoder refuses a second
    // one, and scans or the end before any.
    while (true) {
        if (r.Byte() != 0xFFu) return std::nullopt;
        auto marker = r.Byte();
        while (marker == 0xFFu) marker = r.Byte();  // fill bytes
        if (!marker) return std::nullopt;
        const std::uint32_t m = *marker;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;           // stand-alone markers
        if (m == 0xD8 || m == 0xD9 || m == 0xDA) return std::nullopt;  // start, end or scan before a frame
        const auto length = r.Big16();
        if (!length || *length < 2) return std::nullopt;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (!frame) {
            r.Skip(*length - 2);
            continue;
        }
        r.Skip(1);  // sample precision
        const auto h = r.Big16(), w = r.Big16(), components = r.Byte();
        if (!h || !w || !components) return std::nullopt;
        // Grey, colour and CMYK are what a picture is made of; any other
        // count of components is not decoded.
        if (*components != 1 && *components != 3 && *components != 4) return std::nullopt;
        return PictureHeader{PictureFormat::Jpeg, *w, *h};
    }
}

std::optional<PictureHeader> Bmp(std::string_view b) {
    if (b.size() < 14) return std::nullopt;
    Reader r(b.substr(14));
    const auto infoSize = r.Little32();
    if (!infoSize) return std::nullopt;
    if (*infoSize == 12) {  // the oldest header: 16-bit sizes
        const auto w = r.Little16(), h = r.Little16();
        if (!w || !h) return std::nullopt;
        return PictureHeader{PictureFormat::Bmp, *w, *h};
    }
    const auto w = r.Little32(), h = r.Little32();
    if (!w || !h) return std::nullopt;
    const auto sw = static_cast<std::int32_t>(*w), sh = static_cast<std::int32_t>(*h);
    // A negative height stores the rows top down; a negative width is no picture.
    if (sw < 0 || sh == INT32_MIN) return std::nullopt;
    return PictureHeader{PictureFormat::Bmp, static_cast<std::uint32_t>(sw),
                         static_cast<std::uint32_t>(sh < 0 ? -sh : sh)};
}

}  // namespace

bool WalkGif(std::string_view b, const std::function<bool(const GifFrame&)>& frame, std::uint32_t* screenWidth,
             std::uint32_t* screenHeight) {
    if (!b.starts_with("GIF87a") && !b.starts_with("GIF89a")) return false;
    Reader r(b);
    r.Skip(6);
    const auto screenW = r.Little16(), screenH = r.Little16(), flags = r.Byte();
    if (!screenW || !screenH || !flags) return false;
    if (screenWidth) *screenWidth = *screenW;
    if (screenHeight) *screenHeight = *screenH;
    r.Skip(2);  // background colour, aspect
    const std::string_view global = ColourTable(r, b, *flags);
    int transparent = -1;  // from the graphic control before a frame
    // Bytes that start no block are passed over one at a time, as decoders do.
    while (auto c = r.Byte()) {
        if (*c == ';') break;  // trailer
        if (*c == '!') {       // extension: a label, then sub-blocks
            const auto label = r.Byte();
            if (!label) break;
            if (*label == 0xF9 && r.Has(5) && b[r.at()] == 4) {
                const bool hasTransparent = static_cast<std::uint8_t>(b[r.at() + 1]) & 1;
                transparent = hasTransparent ? static_cast<std::uint8_t>(b[r.at() + 4]) : -1;
            }
            if (!SkipSubBlocks(r)) break;
            continue;
        }
        if (*c != ',') continue;
        r.Skip(4);  // left, top
        const auto w = r.Little16(), h = r.Little16(), frameFlags = r.Byte();
        if (!w || !h || !frameFlags) break;
        const std::string_view local = ColourTable(r, b, *frameFlags);
        const auto codeSize = r.Byte();
        if (!codeSize) break;
        const GifFrame f{.width = *w,
                         .height = *h,
                         .interlaced = (*frameFlags & 0x40) != 0,
                         .palette = (*frameFlags & 0x80) ? local : global,
                         .transparent = transparent,
                         .codeSize = *codeSize,
                         .data = b.substr(std::min(r.at(), b.size()))};
        transparent = -1;
        if (!frame(f) || !SkipSubBlocks(r)) break;
    }
    return true;
}

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Gif:
            return "GIF";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Bmp:
            return "BMP";
    }
    return "?";
}

std::optional<PictureHeader> ReadPictureHeader(std::string_view b) {
    if (b.starts_with("\x89PNG\r\n\x1a\n")) return Png(b);
    if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return Gif(b);
    if (b.starts_with("\xFF\xD8")) return Jpeg(b);
    if (b.starts_with("BM")) return Bmp(b);
    return std::nullopt;
}

std::string PictureSizeProblem(const PictureHeader& header, std::uint32_t maxSide) {
    const std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (header.width == 0 || header.height == 0)
        return std::string("the ") + PictureFormatName(header.format) + " picture is " + size + " pixels: empty";
    if (header.width <= maxSide && header.height <= maxSide) return {};
    return std::string("the ") + PictureFormatName(header.format) + " picture asks for " + size + " pixels; at most " +
           std::to_string(maxSide) + " a side is taken";
}

}  // namespace platform
