// SDL audio voices, clip loading and conversion, and the silent fallback.
#include "backends/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>

#include "backends/sdl/clip_info.h"
#include "backends/sdl/ogg_vorbis.h"
#include "backends/sdl/sdl_util.h"
#include "doubles/tracked_audio.h"

namespace platform {

SdlAudio::SdlAudio(std::string soundDir, Log& log, bool lateClips)
    : dir_(std::move(soundDir)), log_(log), lateClips_(lateClips) {}

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string soundDir, Log& log, std::string* error, bool lateClips) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio(std::move(soundDir), log, lateClips));
    // 16-bit stereo at 44.1 kHz, whatever the hardware takes: SDL converts
    // after the callback, so clips are converted to this format only once.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = audio.get();
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audio->spec_, 0);
    if (audio->device_ == 0) {
        if (error) *error = SDL_GetError();
        return nullptr;  // the destructor quits the audio subsystem
    }
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

void SdlAudio::SetPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

void SdlAudio::Advance(float seconds) {
    if (waiting_.empty()) return;
    sinceLook_ += seconds;
    if (sinceLook_ < 0.25f) return;
    sinceLook_ = 0;
    std::error_code ec;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const auto [voice, clip] = *it++;  // Play takes the voice off the list
        if (std::filesystem::exists(ClipPath(dir_, clip.name), ec)) Play(voice, clip, true);
    }
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback; clips go after
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* data, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudio*>(data);
    MixVoices(self->voices_, std::span(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2));
}

bool SdlAudio::Valid(int voice) const {
    return voice >= 0 && voice < static_cast<int>(slots_.size()) && slots_[voice].open;
}

int SdlAudio::OpenVoice() {
    std::size_t slot = 0;
    while (slot < slots_.size() && slots_[slot].open) ++slot;
    if (slot == slots_.size()) slots_.emplace_back();
    slots_[slot] = Slot{.open = true};
    Lock lock(device_);
    if (slot == voices_.size()) voices_.emplace_back();
    voices_[slot] = MixVoice{};
    return static_cast<int>(slot);
}

void SdlAudio::CloseVoice(int voice) {
    if (!Valid(voice)) return;
    slots_[voice].open = false;
    waiting_.erase(voice);
    Lock lock(device_);
    voices_[voice].playing = false;
}

const SdlAudio::Clip* SdlAudio::Load(const AudioClip& clip) {
    auto it = clips_.find(clip.name);
    if (it != clips_.end()) return &it->second;
    const std::string path = ClipPath(dir_, clip.name);
    std::error_code ec;
    if (lateClips_ && !std::filesystem::exists(path, ec)) return nullptr;  // still on its way
    auto fail = [&](const std::string& why) -> const Clip* {
        log_.Error("sound clip \"" + clip.name + "\" could not be loaded from " + path + " (" + why +
                   "); it plays nothing");
        return &clips_.emplace(clip.name, Clip{}).first->second;
    };
    // The file's samples as they are, in `buffer` with room for the
    // conversion to grow them.
    SDL_AudioSpec from{};
    std::vector<Uint8> buffer;
    std::size_t length = 0;
    auto fill = [&](const void* bytes, std::size_t n, int growth) {
        length = n;
        buffer.resize(n * static_cast<std::size_t>(growth));
        std::memcpy(buffer.data(), bytes, n);
    };
    SDL_AudioCVT cvt;
    auto build = [&] {
        return SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, spec_.format, spec_.channels, spec_.freq);
    };
    if (path.ends_with(".ogg")) {
        std::string error;
        std::optional<PcmClip> pcm = DecodeOggVorbis(path, &error);
        if (!pcm) return fail(error);
        from.format = AUDIO_S16SYS;
        from.channels = static_cast<Uint8>(pcm->channels);
        from.freq = pcm->rate;
        if (build() < 0) return fail(SDL_GetError());
        fill(pcm->samples.data(), pcm->samples.size() * sizeof(std::int16_t), cvt.len_mult);
    } else {
        Uint8* bytes = nullptr;
        Uint32 n = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &from, &bytes, &n)) return fail(SDL_GetError());
        const int built = build();
        if (built >= 0) fill(bytes, n, cvt.len_mult);
        SDL_FreeWAV(bytes);
        if (built < 0) return fail(SDL_GetError());
    }
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return fail(SDL_GetError());
    const std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
    // Whole frames only, so every pass starts on the left channel.
    const std::size_t frameSamples = spec_.channels;
    Clip samples(converted / 2 / frameSamples * frameSamples);
    std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return &clips_.emplace(clip.name, std::move(samples)).first->second;
}

void SdlAudio::Play(int voice, const AudioClip& clip, bool loop) {
    if (!Valid(voice)) return;
    const Clip* loaded = Load(clip);  // outside the lock: loading reads a file
    waiting_.erase(voice);
    if (!loaded && loop) waiting_[voice] = clip;  // it starts when it comes
    static const Clip kNothing;
    const Clip& c = loaded ? *loaded : kNothing;
    Lock lock(device_);
    MixVoice& v = voices_[voice];
    v.samples = c.data();
    v.length = c.size();
    v.at = 0;
    v.loop = loop;
    v.muted = slots_[voice].muted;
    v.playing = !c.empty();
}

void SdlAudio::Stop(int voice) {
    if (!Valid(voice)) return;
    waiting_.erase(voice);
    Lock lock(device_);
    voices_[voice].playing = false;
}

void SdlAudio::SetLooping(int voice, bool loop) {
    if (!Valid(voice)) return;
    Lock lock(device_);
    voices_[voice].loop = loop;  // a pass that already ended stays ended
}

void SdlAudio::SetMuted(int voice, bool muted) {
    if (!Valid(voice)) return;
    slots_[voice].muted = muted;
    Lock lock(device_);
    voices_[voice].muted = muted;
}

bool SdlAudio::IsPlaying(int voice) const {
    if (!Valid(voice)) return false;
    Lock lock(device_);
    return voices_[voice].playing;
}

namespace {

/// Whether anything could play sound. On Linux: a sound card, a sound
/// server's socket, or a driver named in SDL_AUDIODRIVER. Without one,
/// starting SDL's audio would only fail, after SDL has waited for its device
/// watcher thread (up to a tenth of a second of start-up).
bool MayHaveSound() {
#ifdef __linux__
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().starts_with("pcm")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path dir(run);
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(dir / socket, ec)) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> CreateMixerAudio(const std::string& soundDir, Log& log, bool lateClips) {
    if (!MayHaveSound()) {
        log.Write("no sound card or sound server found; the game runs without sound");
        return std::make_unique<TrackedAudio>(ClipLengths(soundDir, log));
    }
    std::string error;
    if (auto audio = SdlAudio::Open(soundDir, log, &error, lateClips)) return audio;
    log.Write("no audio device could be opened (" + error + "); the game runs without sound");
    return std::make_unique<TrackedAudio>(ClipLengths(soundDir, log));
}

}  // namespace platform
