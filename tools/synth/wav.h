// 16-bit PCM sound files of the sound synthesiser, written and read through libsndfile.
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

/// Writes `pcm` as a 16-bit PCM WAV file through a temporary file renamed into
/// place, so a failed write never leaves a half-written clip. Returns false with
/// `error` set to one sentence.
bool WriteWav(const std::filesystem::path& path, const Pcm16& pcm, std::string& error);

/// Reads a sound file libsndfile knows (WAV, Ogg Vorbis, FLAC...) as 16-bit
/// samples. Returns false with `error` set to one sentence.
bool ReadSound(const std::filesystem::path& path, Pcm16& out, std::string& error);

}  // namespace synth
