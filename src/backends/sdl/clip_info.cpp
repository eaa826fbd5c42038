// Clip files, and the length of a clip without decoding it.
#include "backends/sdl/clip_info.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "backends/sdl/ogg_vorbis.h"
#include "backends/sdl/sdl_util.h"

namespace platform {

namespace {

// Finds the file that holds a clip and works out its playing time from header data. The function
// made by ClipLengths picks a path with ClipPath, measures an Ogg file through OggVorbisSeconds
// and any other through WavSeconds, and keeps the answer under the clip's name. WavSeconds walks
// the RIFF chunks with Le32, which builds each number byte by byte, so the host's byte order does
// not matter.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<float> WavSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12)) return std::nullopt;
    if (std::string_view(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(header) + 8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint32_t byteRate = 0;
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
        std::string_view id(reinterpret_cast<char*>(chunk), 4);
        std::uint32_t size = Le32(chunk + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            byteRate = Le32(fmt + 8);
            // The 16 bytes just read come off the size, so the seek below skips only the rest: an
            // 18-byte chunk leaves 2.
            size -= 16;
        } else if (id == "data") {
            // Without a format chunk before the data there is no rate to divide by. With one,
            // 176400 bytes at 88200 bytes per second give 2 s.
            if (byteRate == 0) return std::nullopt;
            return static_cast<float>(static_cast<double>(size) / byteRate);
        }
        // Chunks are padded to an even length.
        in.seekg(static_cast<std::streamoff>(size + (size & 1u)), std::ios::cur);
        if (!in) return std::nullopt;
    }
}

std::string ClipPath(const std::string& soundDir, const std::string& name) {
    std::string ogg = JoinPath(soundDir, name + ".ogg");
    std::error_code ec;
    return std::filesystem::is_regular_file(ogg, ec) ? ogg : JoinPath(soundDir, name + ".wav");
}

std::function<float(const AudioClip&)> ClipLengths(std::string soundDir, Log& log) {
    struct State {
        std::string dir;
        Log* log;
        std::map<std::string, float, std::less<>> seconds;
    };
    // A std::function can be copied; the copies share this state, so a length found through one is
    // known to the others.
    auto state = std::make_shared<State>(State{std::move(soundDir), &log, {}});
    return [state](const AudioClip& clip) -> float {
        auto it = state->seconds.find(clip.name);
        if (it != state->seconds.end()) return it->second;
        const std::string path = ClipPath(state->dir, clip.name);
        std::optional<float> s = path.ends_with(".ogg") ? OggVorbisSeconds(path) : WavSeconds(path);
        if (!s)
            state->log->Write("sound clip \"" + clip.name + "\" could not be read from " + path + "; it plays nothing");
        // A failed read is stored as 0 as well, which keeps later lookups from opening the file
        // and logging again.
        return state->seconds[clip.name] = s.value_or(0.0f);
    };
}

}  // namespace platform
