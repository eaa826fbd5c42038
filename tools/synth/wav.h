// 16-bit PCM WAV encoding and decoding for the sound synthesiser, and whole-file reads and writes.
#pragma once

#include "mix.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

/// 16-bit PCM audio as a WAV file holds it.
struct Pcm16 {
    int sampleRate = kSampleRate;
    int channels = 2;
    std::vector<std::int16_t> samples;  ///< interleaved, `channels` samples per frame

    std::int64_t Frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    /// Sample of `channel` in `frame`.
    std::int16_t At(std::int64_t frame, int channel) const {
        return samples[static_cast<std::size_t>(frame * channels + channel)];
    }
};

/// Rounds a track to 16-bit stereo. Values beyond full scale are clamped,
/// which the normalised mixes never reach.
Pcm16 ToPcm16(const Track& track);

/// Encodes as a canonical WAV: RIFF header, "fmt " chunk (PCM), "data" chunk.
std::vector<std::uint8_t> EncodeWav(const Pcm16& pcm);

/// Decodes WAV bytes; unknown chunks are skipped. Returns false with `error`
/// set to one sentence for anything that is not 16-bit integer PCM.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, Pcm16& out, std::string& error);

/// Writes `bytes` to `path` through a temporary file renamed into place, so a
/// failed write never leaves a half-written clip. Returns false with `error` set.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error);

/// Reads the whole of `path`. Returns false with `error` set.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace synth
