// Ogg Vorbis clips: decoded whole (stb_vorbis), or only their length read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// 16-bit samples, interleaved, as the file holds them.
struct PcmClip {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};

/// The whole stream of an Ogg Vorbis file; nothing (with `error` set) when
/// it cannot be read or is not Ogg Vorbis.
std::optional<PcmClip> DecodeOggVorbis(const std::string& path, std::string* error);

/// The playing time in seconds, from the stream's headers and last page.
std::optional<float> OggVorbisSeconds(const std::string& path);

}  // namespace platform
