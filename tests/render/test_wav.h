// WAV files for the audio tests: 16-bit mono PCM, silent or a quiet square tone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace render_test {

/// Writes `seconds` of 16-bit mono PCM at `rate`; `amplitude` 0 is silence,
/// anything else a square wave of that height.
inline void WriteTestWav(const std::filesystem::path& path, float seconds, std::uint32_t rate = 8000,
                         std::int16_t amplitude = 0) {
    const std::uint32_t frames = static_cast<std::uint32_t>(rate * seconds), bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // bytes per frame
    u16(16);        // bits per sample
    out << "data";
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>((i / 25) % 2 ? amplitude : -amplitude));
}

}  // namespace render_test
