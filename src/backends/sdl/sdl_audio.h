// Audio on SDL's own audio device: clips converted once, voices mixed in its callback.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/voice_mix.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace platform {

/// Each voice is a slot the device's callback mixes (see MixVoices), so
/// sources never cut each other. Clips are loaded once from
/// `<soundDir>/<name>.ogg` (Ogg Vorbis, decoded whole) where there is one,
/// else `<name>.wav`, and converted to the device's format then; a
/// missing clip logs one line and plays nothing. The game thread changes a
/// voice only while it holds the device's lock, which SDL also holds around
/// the callback; the callback itself ends a pass that does not loop, so
/// looping can be switched on and off while the clip plays, ending at the
/// end of the current pass.
///
/// Where clips may still be arriving (`lateClips`: the browser downloads the
/// music after the first frame), a clip without a file is not given up: it
/// is looked for again at its next play, and a looping voice that asked for
/// it starts it from the beginning once it has come (looked for four times a
/// second of Advance).
class SdlAudio final : public AudioDevice {
public:
    /// Opens the audio device; null (with `error` set) when there is none.
    /// `log` must outlive the device.
    static std::unique_ptr<SdlAudio> Open(std::string soundDir, Log& log, std::string* error, bool lateClips = false);
    ~SdlAudio() override;

    bool audible() const override { return true; }
    int OpenVoice() override;
    void CloseVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    void SetLooping(int voice, bool loop) override;
    void SetMuted(int voice, bool muted) override;
    bool IsPlaying(int voice) const override;
    void SetPaused(bool paused) override;
    void Advance(float seconds) override;

private:
    SdlAudio(std::string soundDir, Log& log, bool lateClips);
    static void Callback(void* self, Uint8* stream, int len);
    /// Game-thread state of a voice; `open` is never read by the callback.
    struct Slot {
        bool open = false;
        bool muted = false;  // kept across plays
    };
    /// Samples in the device's format; empty when the file is missing.
    using Clip = std::vector<std::int16_t>;
    /// Null for a clip that has not arrived yet (only with lateClips).
    const Clip* Load(const AudioClip& clip);
    bool Valid(int voice) const;

    /// Holds the device's lock for one scope: the callback is not running
    /// and does not start while it lives.
    class Lock {
    public:
        explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
        ~Lock() { SDL_UnlockAudioDevice(device_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SDL_AudioDeviceID device_;
    };

    std::string dir_;
    Log& log_;
    bool lateClips_ = false;
    /// Looping voices whose clip has not arrived yet, by voice.
    std::map<int, AudioClip> waiting_;
    float sinceLook_ = 0;  // seconds since the waiting clips were last looked for
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::vector<Slot> slots_;
    std::vector<MixVoice> voices_;                    // same index as slots_; read by the callback
    std::map<std::string, Clip, std::less<>> clips_;  // nodes never move, so voices may point in
};

/// SDL's audio, or, when no audio device can be opened, silent tracked audio
/// whose clips last their files' length; that case writes exactly one log line
/// saying the game runs without sound.
/// `lateClips` as for SdlAudio.
std::unique_ptr<AudioDevice> CreateMixerAudio(const std::string& soundDir, Log& log, bool lateClips = false);

}  // namespace platform
