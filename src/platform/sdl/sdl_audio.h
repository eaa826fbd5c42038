// Audio through SDL_mixer: one mixer channel per voice.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sdl/sdl_util.h"

namespace platform {

/// Voice n plays on mixer channel n; channels are added as voices open, so
/// sources never cut each other. Clips are loaded once from
/// `<soundDir>/<name>.wav`; a missing clip logs one line and plays nothing.
/// Every play loops on the mixer, and a small effect on the channel counts
/// the bytes mixed: a play that does not loop is silenced exactly at the end
/// of its pass (and halted on the next Advance). So looping can be switched
/// on and off while the clip plays, ending at the end of the current pass.
class SdlMixerAudio final : public AudioDevice {
public:
    /// Opens the audio device; null (with `error` set) when there is none.
    /// `log` must outlive the device.
    static std::unique_ptr<SdlMixerAudio> Open(std::string soundDir, Log& log, std::string* error);
    ~SdlMixerAudio() override;

    bool audible() const override { return true; }
    int OpenVoice() override;
    void CloseVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    void SetLooping(int voice, bool loop) override;
    void SetMuted(int voice, bool muted) override;
    bool IsPlaying(int voice) const override;
    /// Halts the channels whose last pass has ended.
    void Advance(float seconds) override;

private:
    SdlMixerAudio(std::string soundDir, Log& log);
    /// What the audio thread's effect reads and writes while the voice plays.
    struct Pass {
        std::atomic<bool> loop{false};
        std::atomic<bool> ended{false};
        std::uint64_t mixed = 0;      // bytes mixed since the play started
        std::uint64_t passBytes = 0;  // one pass of the clip
    };
    struct Voice {
        bool open = false;
        bool loop = false;
        std::unique_ptr<Pass> pass = std::make_unique<Pass>();
    };
    static void CountPass(int channel, void* stream, int len, void* pass);
    struct Clip {
        SdlPtr<Mix_Chunk> chunk;  // null when the file is missing
    };
    Voice* Get(int voice);
    const Clip& Load(const AudioClip& clip);

    std::string dir_;
    Log& log_;
    std::vector<Voice> voices_;
    std::map<std::string, Clip, std::less<>> clips_;
    int channels_ = 0;
};

/// The mixer, or, when no audio device can be opened, silent tracked audio
/// whose clips last their WAV length; that case writes exactly one log line
/// saying the game runs without sound.
std::unique_ptr<AudioDevice> CreateMixerAudio(const std::string& soundDir, Log& log);

}  // namespace platform
