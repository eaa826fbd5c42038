// Mixing playing voices into one buffer of 16-bit samples: the audio device's callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

/// One voice as the mixer sees it. `samples` points into a clip already in
/// the device's format (interleaved 16-bit; the clip owns it and outlives
/// the voice); `at` counts samples, not frames.
struct MixVoice {
    const std::int16_t* samples = nullptr;
    std::size_t length = 0;  // samples in one pass of the clip
    std::size_t at = 0;      // next sample to mix
    bool playing = false;
    bool loop = false;   // at the end of a pass: start again, or stop
    bool muted = false;  // a muted voice keeps its place and still ends
};

/// Overwrites `out` with the sum of the playing voices, clipped to 16 bits,
/// and moves each voice on by `out.size()` samples. A voice that does not
/// loop stops exactly at the end of its pass (`playing` turns false); one
/// that loops wraps to its start. Allocates nothing (it runs on the audio
/// thread).
void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out);

}  // namespace platform
