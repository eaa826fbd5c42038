// Mixing playing voices: a 32-bit sum per block, clipped once to 16 bits.
#include "backends/sdl/voice_mix.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

/// Adds the voice's next `sum.size()` samples to `sum` (or only moves it on
/// when muted), wrapping or stopping at the end of each pass.
void AddVoice(MixVoice& v, std::span<std::int32_t> sum) {
    std::size_t done = 0;
    while (done < sum.size() && v.playing) {
        if (v.at >= v.length) {
            if (!v.loop || v.length == 0) {
                v.playing = false;
                break;
            }
            v.at = 0;
        }
        const std::size_t n = std::min(sum.size() - done, v.length - v.at);
        if (!v.muted)
            for (std::size_t i = 0; i < n; ++i) sum[done + i] += v.samples[v.at + i];
        v.at += n;
        done += n;
        // A pass that ends exactly here ends the voice now, not on the next
        // call, so the game sees it stopped as soon as its last sample is out.
        if (v.at >= v.length && !v.loop) v.playing = false;
    }
}

}  // namespace

void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out) {
    constexpr std::size_t kBlock = 512;
    std::array<std::int32_t, kBlock> sum;
    for (std::size_t start = 0; start < out.size(); start += kBlock) {
        const std::size_t n = std::min(kBlock, out.size() - start);
        std::fill_n(sum.begin(), n, 0);
        for (MixVoice& v : voices) AddVoice(v, std::span(sum.data(), n));
        for (std::size_t i = 0; i < n; ++i)
            out[start + i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], INT16_MIN, INT16_MAX));
    }
}

}  // namespace platform
