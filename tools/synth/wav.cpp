// 16-bit PCM WAV encoding and decoding for the sound synthesiser, and whole-file reads and writes.
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace synth {

namespace {

/// Little-endian writer into a buffer sized up front.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U16(std::uint32_t v) {
        out_[at_++] = static_cast<std::uint8_t>(v & 0xFF);
        out_[at_++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tag(const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i) {
            out_[at_++] = static_cast<std::uint8_t>(tag[i]);
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
};

std::uint32_t GetU16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8;
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return GetU16(in, at) | GetU16(in, at + 2) << 16;
}

bool TagIs(const std::vector<std::uint8_t>& in, std::size_t at, const char (&tag)[5]) {
    return std::equal(tag, tag + 4, in.begin() + static_cast<std::ptrdiff_t>(at));
}

std::int16_t ToSample(float x) {
    const float scaled = std::clamp(x * 32767.0f, -32767.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace

Pcm16 ToPcm16(const Track& track) {
    Pcm16 pcm;
    pcm.sampleRate = kSampleRate;
    pcm.channels = 2;
    pcm.samples.reserve(static_cast<std::size_t>(track.Frames()) * 2);
    for (std::size_t i = 0; i < track.Left().size(); ++i) {
        pcm.samples.push_back(ToSample(track.Left()[i]));
        pcm.samples.push_back(ToSample(track.Right()[i]));
    }
    return pcm;
}

std::vector<std::uint8_t> EncodeWav(const Pcm16& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    const auto channels = static_cast<std::uint32_t>(pcm.channels);
    const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
    ByteWriter w(out);
    w.Tag("RIFF");
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1);  // integer PCM
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * channels * 2);  // bytes per second
    w.U16(channels * 2);         // bytes per frame
    w.U16(16);                   // bits per sample
    w.Tag("data");
    w.U32(dataBytes);
    for (std::int16_t s : pcm.samples) {
        w.U16(static_cast<std::uint16_t>(s));
    }
    return out;
}

bool DecodeWav(const std::vector<std::uint8_t>& bytes, Pcm16& out, std::string& error) {
    if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = GetU32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (TagIs(bytes, at, "fmt ")) {
            if (size < 16) {
                error = "the format chunk is too short";
                return false;
            }
            const std::uint32_t format = GetU16(bytes, body);
            const std::uint32_t bits = GetU16(bytes, body + 14);
            if (format != 1 || bits != 16) {
                error = "the audio is not 16-bit integer PCM";
                return false;
            }
            out.channels = static_cast<int>(GetU16(bytes, body + 2));
            out.sampleRate = static_cast<int>(GetU32(bytes, body + 4));
            if (out.channels < 1) {
                error = "the format chunk gives no channels";
                return false;
            }
            haveFormat = true;
        } else if (TagIs(bytes, at, "data")) {
            if (!haveFormat) {
                error = "the data chunk comes before the format chunk";
                return false;
            }
            const std::size_t frameBytes = 2 * static_cast<std::size_t>(out.channels);
            const std::size_t count = size / frameBytes * static_cast<std::size_t>(out.channels);
            out.samples.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                out.samples[i] = static_cast<std::int16_t>(GetU16(bytes, body + 2 * i));
            }
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = "the file has no data chunk";
    return false;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            error = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path.string();
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

}  // namespace synth
