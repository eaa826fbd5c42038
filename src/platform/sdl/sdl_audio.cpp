// SDL_mixer voices, clip loading and the silent fallback.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/sdl/wav_info.h"
#include "platform/tracked_audio.h"

namespace platform {

// Plays clips through SDL_mixer and falls back to silent tracked audio when that cannot work. Open
// starts SDL's audio and the mixer before the object exists, so the destructor can undo both
// without checks. Play puts CountPass on the channel, and from then on the audio thread counts
// bytes in the voice's Pass and raises `ended`. The game thread reads that flag in IsPlaying and
// releases the channel in Advance, so Advance has to be called regularly.
SdlMixerAudio::SdlMixerAudio(std::string soundDir, Log& log) : dir_(std::move(soundDir)), log_(log) {}

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::Open(std::string soundDir, Log& log, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // 16-bit samples, so silence is zero bytes (see CountPass).
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        // No object exists yet whose destructor would undo the subsystem start, so it is undone
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio(std::move(soundDir), log));
    audio->channels_ = Mix_AllocateChannels(16);
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    // The order matters: halting first stops the audio thread from using chunks and passes, and
    // the chunks are freed while the mixer is still open.
    Mix_HaltChannel(-1);
    clips_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the audio thread. With passBytes 10000 and buffers of 4096 bytes, the third call starts
// at 8192 and reaches 12288; the bytes from offset 1808 on already belong to the next pass, so
// 2288 bytes are cleared and `ended` is set.
void SdlMixerAudio::CountPass(int /*channel*/, void* stream, int len, void* data) {
    auto* pass = static_cast<Pass*>(data);
    auto* bytes = static_cast<Uint8*>(stream);
    const auto n = static_cast<std::uint64_t>(len);
    if (pass->ended.load(std::memory_order_relaxed)) {
        SDL_memset(bytes, 0, n);
        return;
    }
    const std::uint64_t at = pass->mixed;
    // Bytes are counted while looping too, so that switching looping off finds the right end: at
    // 24576 with passes of 10000 it is 30000.
    pass->mixed += n;
    if (pass->loop.load(std::memory_order_relaxed) || pass->passBytes == 0) return;
    const std::uint64_t end = (at / pass->passBytes + 1) * pass->passBytes;
    if (at + n >= end) {
        SDL_memset(bytes + (end - at), 0, n - (end - at));
        pass->ended.store(true, std::memory_order_relaxed);
    }
}

// The pointer leads into voices_, so it must not be kept across OpenVoice, which may grow the
// vector.
SdlMixerAudio::Voice* SdlMixerAudio::Get(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].open) return nullptr;
    return &voices_[voice];
}

int SdlMixerAudio::OpenVoice() {
    std::size_t slot = 0;
    while (slot < voices_.size() && voices_[slot].open) ++slot;
    // Growing moves the Voice objects, but each Pass stays at its heap address, which CountPass
    // may be using on a playing channel.
    if (slot == voices_.size()) voices_.emplace_back();
    const int voice = static_cast<int>(slot);
    if (voice >= channels_) channels_ = Mix_AllocateChannels(std::max(channels_ * 2, voice + 1));
    Mix_HaltChannel(voice);
    // A reused slot may still be muted from its last owner.
    Mix_Volume(voice, MIX_MAX_VOLUME);
    voices_[slot].open = true;
    voices_[slot].loop = false;
    return voice;
}

void SdlMixerAudio::CloseVoice(int voice) {
    if (Voice* v = Get(voice)) {
        Mix_HaltChannel(voice);
        v->open = false;
    }
}

const SdlMixerAudio::Clip& SdlMixerAudio::Load(const AudioClip& clip) {
    auto it = clips_.find(clip.name);
    if (it != clips_.end()) return it->second;
    Clip loaded;
    const std::string path = JoinPath(dir_, clip.name + ".wav");
    loaded.chunk.reset(Mix_LoadWAV(path.c_str()));
    if (!loaded.chunk) {
        log_.Write("sound clip \"" + clip.name + "\" could not be loaded from " + path + " (" + Mix_GetError() +
                   "); it plays nothing");
    }
    // A failed load is stored too, with a null chunk, so the file is tried and logged once. Map
    // references survive later insertions.
    return clips_.emplace(clip.name, std::move(loaded)).first->second;
}

void SdlMixerAudio::Play(int voice, const AudioClip& clip, bool loop) {
    Voice* v = Get(voice);
    if (!v) return;
    v->loop = loop;
    // Halting also drops the channel's effect, so the audio thread no
    // longer touches the pass while it is reset.
    Mix_HaltChannel(voice);
    const Clip& c = Load(clip);
    if (!c.chunk) return;
    Pass& pass = *v->pass;
    pass.mixed = 0;
    // Mix_LoadWAV has converted the clip to the device's format, so alen counts the same bytes as
    // CountPass's `len`.
    pass.passBytes = c.chunk->alen;
    pass.loop.store(loop);
    pass.ended.store(false);
    // Registered before the channel starts, so that the first buffer is counted.
    Mix_RegisterEffect(voice, &SdlMixerAudio::CountPass, nullptr, &pass);
    Mix_PlayChannel(voice, c.chunk.get(), -1);
}

void SdlMixerAudio::Stop(int voice) {
    if (Get(voice)) Mix_HaltChannel(voice);
}

void SdlMixerAudio::SetLooping(int voice, bool loop) {
    if (Voice* v = Get(voice)) {
        v->loop = loop;
        v->pass->loop.store(loop);  // a pass that already ended stays ended
    }
}

void SdlMixerAudio::SetMuted(int voice, bool muted) {
    // A muted voice is still mixed, at volume 0, so its pass runs on and ends on time.
    if (Get(voice)) Mix_Volume(voice, muted ? 0 : MIX_MAX_VOLUME);
}

bool SdlMixerAudio::IsPlaying(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].open) return false;
    // `ended` covers the time between the silenced end of the pass and the halt in Advance.
    return Mix_Playing(voice) != 0 && !voices_[voice].pass->ended.load();
}

void SdlMixerAudio::Advance(float /*seconds*/) {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        const int channel = static_cast<int>(i);
        if (voices_[i].open && voices_[i].pass->ended.load() && Mix_Playing(channel)) Mix_HaltChannel(channel);
    }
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
    // With `ec`, a missing directory gives an empty walk instead of an exception.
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

std::unique_ptr<AudioDevice> CreateMixerAudio(const std::string& soundDir, Log& log) {
    if (!MayHaveSound()) {
        log.Write("no sound card or sound server found; the game runs without sound");
        return std::make_unique<TrackedAudio>(WavClipLengths(soundDir, log));
    }
    std::string error;
    if (auto mixer = SdlMixerAudio::Open(soundDir, log, &error)) return mixer;
    log.Write("no audio device could be opened (" + error + "); the game runs without sound");
    return std::make_unique<TrackedAudio>(WavClipLengths(soundDir, log));
}

}  // namespace platform
