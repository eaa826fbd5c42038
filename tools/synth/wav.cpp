// 16-bit PCM sound files of the sound synthesiser, written and read through libsndfile.
#include "wav.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace synth {

namespace {

std::int16_t ToSample(float x) {
    // The symmetric limits keep -32768 from ever being produced, and clamping before the cast
    // keeps the value within 16 bits: 1.2 scales to about 39320 and becomes 32767, while 0.5 gives
    // 16383.5, which lround takes away from zero to 16384.
    const float scaled = std::clamp(x * 32767.0f, -32767.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace

Pcm16 ToPcm16(const Track& track) {
    Pcm16 pcm;
    pcm.sampleRate = kSampleRate;
    pcm.channels = 2;
    pcm.samples.reserve(static_cast<std::size_t>(track.Frames()) * 2);
    // The left channel sets the length, so the right one must hold at least as many samples.
    for (std::size_t i = 0; i < track.Left().size(); ++i) {
        pcm.samples.push_back(ToSample(track.Left()[i]));
        pcm.samples.push_back(ToSample(track.Right()[i]));
    }
    return pcm;
}

bool WriteWav(const std::filesystem::path& path, const Pcm16& pcm, std::string& error) {
    std::filesystem::path temporary = path;
    // Appended to the full name, so "hit.wav" becomes "hit.wav.part" in the same directory and the
    // final rename stays within one file system.
    temporary += ".part";
    SF_INFO info{};
    info.samplerate = pcm.sampleRate;
    info.channels = pcm.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + temporary.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    const auto count = static_cast<sf_count_t>(pcm.samples.size());
    const bool written = sf_write_short(file, pcm.samples.data(), count) == count;
    // The error text belongs to the open handle, so it is copied before sf_close frees it.
    const std::string writeError = written ? "" : sf_strerror(file);
    // Closing also finishes the file, so its result counts as much as the write's.
    const bool closed = sf_close(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        error = "cannot write " + temporary.string() + (written ? "" : ": " + writeError);
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built first because the remove below overwrites `ec`.
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

bool ReadSound(const std::filesystem::path& path, Pcm16& out, std::string& error) {
    // libsndfile expects a zeroed format when reading and fills in the rest from the file's
    // header.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.frames < 0) {
        sf_close(file);
        error = path.string() + " holds no sound";
        return false;
    }
    // Failures above leave `out` untouched; a short read below leaves it resized, with zeros where
    // no samples arrived.
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels), 0);
    const auto wanted = static_cast<sf_count_t>(out.samples.size());
    const sf_count_t got = sf_read_short(file, out.samples.data(), wanted);
    sf_close(file);
    if (got != wanted) {
        error = path.string() + " is cut short";
        return false;
    }
    return true;
}

}  // namespace synth
