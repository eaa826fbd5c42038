// Ogg Vorbis decoding through stb_vorbis (its code is built in stb_vorbis.c).
#include "backends/sdl/ogg_vorbis.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace platform {

namespace {

struct CloseVorbis {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisFile = std::unique_ptr<stb_vorbis, CloseVorbis>;

/// No clip of the game is longer; a header that claims more is not believed
/// up front.
constexpr unsigned kMaxReservedSeconds = 600;

VorbisFile Open(const std::string& path, int* error) {
    return VorbisFile(stb_vorbis_open_filename(path.c_str(), error, nullptr));
}

}  // namespace

std::optional<PcmClip> DecodeOggVorbis(const std::string& path, std::string* error) {
    int code = 0;
    VorbisFile file = Open(path, &code);
    if (!file) {
        if (error) {
            *error = code == VORBIS_file_open_failure
                         ? "the file cannot be opened"
                         : "not an Ogg Vorbis file (stb_vorbis error " + std::to_string(code) + ")";
        }
        return std::nullopt;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(file.get());
    PcmClip clip{.channels = info.channels, .rate = static_cast<int>(info.sample_rate), .samples = {}};
    // The length comes from the last page; a stream cut short has none that
    // can be trusted (or a bogus one), and then simply yields what it holds.
    if (const unsigned frames = stb_vorbis_stream_length_in_samples(file.get());
        std::uint64_t{frames} <= std::uint64_t{kMaxReservedSeconds} * info.sample_rate) {
        clip.samples.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info.channels));
    }
    std::vector<short> buffer(4096 * static_cast<std::size_t>(info.channels));
    for (;;) {
        const int got = stb_vorbis_get_samples_short_interleaved(file.get(), info.channels, buffer.data(),
                                                                 static_cast<int>(buffer.size()));
        if (got <= 0) break;
        clip.samples.insert(clip.samples.end(), buffer.begin(),
                            buffer.begin() + static_cast<std::ptrdiff_t>(got) * info.channels);
    }
    if (clip.samples.empty()) {
        if (error) *error = "the Ogg Vorbis stream holds no sound";
        return std::nullopt;
    }
    return clip;
}

std::optional<float> OggVorbisSeconds(const std::string& path) {
    int code = 0;
    VorbisFile file = Open(path, &code);
    if (!file) return std::nullopt;
    const stb_vorbis_info info = stb_vorbis_get_info(file.get());
    const unsigned frames = stb_vorbis_stream_length_in_samples(file.get());
    if (info.sample_rate == 0 || frames == 0 || frames == 0xffffffffu) return std::nullopt;  // no length found
    return static_cast<float>(frames) / static_cast<float>(info.sample_rate);
}

}  // namespace platform
