// GIF decoding: the block walk of picture_header.h, then LZW codes into palette indices.
#include "platform/gif_decoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/picture_header.h"

namespace platform {

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes

/// The bits of a frame's data sub-blocks, least significant first.
class CodeReader {
public:
    explicit CodeReader(std::string_view data) : data_(data) {}

    /// The next code of `bits` bits, or -1 once the sub-blocks end.
    int Read(int bits) {
        while (held_ < bits) {
            if (left_ == 0) {  // the next sub-block
                if (at_ >= data_.size()) return -1;
                left_ = static_cast<std::uint8_t>(data_[at_++]);
                if (left_ == 0) {
                    at_ = data_.size();
                    return -1;
                }
            }
            if (at_ >= data_.size()) return -1;
            buffer_ |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[at_++])) << held_;
            held_ += 8;
            --left_;
        }
        const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        held_ -= bits;
        return code;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    std::size_t left_ = 0;  // bytes left in this sub-block
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

/// The rows of a frame in the order its data fills them.
std::vector<std::uint32_t> RowOrder(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr std::uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

/// Palette indices of the frame, row by row; what the data leaves out is 0.
std::vector<std::uint8_t> Indices(const GifFrame& frame) {
    const std::size_t count = std::size_t{frame.width} * frame.height;
    std::vector<std::uint8_t> out(count, 0);
    const std::vector<std::uint32_t> rows = RowOrder(frame.height, frame.interlaced);
    std::size_t written = 0;
    auto put = [&](std::uint8_t index) {
        if (written >= count) return;
        out[std::size_t{rows[written / frame.width]} * frame.width + written % frame.width] = index;
        ++written;
    };

    const int minBits = static_cast<int>(frame.codeSize);
    const int clear = 1 << minBits, end = clear + 1;
    // Every code past `end` is an earlier code plus one index: its prefix is
    // always a smaller code, so walking a chain ends within kMaxCodes steps.
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{}, first{};
    for (int i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint8_t, kMaxCodes> run{};

    CodeReader codes(frame.data);
    int bits = minBits + 1, next = clear + 2, previous = -1;
    while (written < count) {
        const int code = codes.Read(bits);
        if (code < 0 || code == end) break;
        if (code == clear) {
            bits = minBits + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clear) break;  // the first code after a clear must be an index
            put(suffix[code]);
            previous = code;
            continue;
        }
        if (code > next || (code > end && code == next && next >= kMaxCodes)) break;
        // The new entry: the previous string plus the first index of this one
        // (of itself, when the code is the entry being made).
        const std::uint8_t head = code < next ? first[code] : first[previous];
        int length = 0;
        if (code == next) run[length++] = head;
        for (int c = code == next ? previous : code; length < kMaxCodes; c = prefix[c]) {
            run[length++] = suffix[c];
            if (c < clear) break;
        }
        while (length > 0) put(run[--length]);
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = head;
            first[next] = first[previous];
            ++next;
            if (next == (1 << bits) && bits < 12) ++bits;
        }
        previous = code;
    }
    return out;
}

}  // namespace

std::shared_ptr<const RgbImage> DecodeGif(std::string_view bytes, std::string& error) {
    std::optional<GifFrame> chosen;
    const bool read = WalkGif(bytes, [&](const GifFrame& frame) {
        if (frame.width == 0 || frame.height == 0 || frame.codeSize < 1 || frame.codeSize > 11) return true;
        chosen = frame;
        return false;
    });
    if (!read || !chosen) {
        error = read ? "the GIF picture has no frame to show" : "the GIF picture's header is cut";
        return nullptr;
    }
    const std::vector<std::uint8_t> indices = Indices(*chosen);
    auto image = std::make_shared<RgbImage>();
    image->width = static_cast<int>(chosen->width);
    image->height = static_cast<int>(chosen->height);
    image->pixels.resize(indices.size() * 3);
    const std::string_view palette = chosen->palette;
    std::uint8_t* out = image->pixels.data();
    for (std::uint8_t index : indices) {
        const std::size_t at = std::size_t{index} * 3;
        if (index == chosen->transparent) {
            out[0] = out[1] = out[2] = 255;
        } else if (at + 2 < palette.size()) {
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(palette[at + c]);
        } else {
            out[0] = out[1] = out[2] = 0;  // an index past the table
        }
        out += 3;
    }
    return image;
}

}  // namespace platform
