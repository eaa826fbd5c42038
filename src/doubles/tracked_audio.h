// An audio device that plays nothing but tracks every voice's state exactly
// (headless runs, tests, and machines without a sound device).
#pragma once

#include <functional>
#include <vector>

#include "platform/audio.h"

namespace platform {

class TrackedAudio final : public AudioDevice {
public:
    /// `clipSeconds` gives a clip's length, so that a clip that does not loop
    /// stops playing when it ends; without it clips play until stopped.
    explicit TrackedAudio(std::function<float(const AudioClip&)> clipSeconds = {})
        : clipSeconds_(std::move(clipSeconds)) {}

    bool audible() const override { return false; }
    int OpenVoice() override;
    void CloseVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    void SetLooping(int voice, bool loop) override;
    void SetMuted(int voice, bool muted) override;
    bool IsPlaying(int voice) const override;
    void Advance(float seconds) override;

    /// Whether the voice is open and muted, or set to loop (state dumps, tests).
    bool IsMuted(int voice) const;
    bool IsLooping(int voice) const;

private:
    struct Voice {
        bool open = false;
        bool playing = false;
        bool loop = false;
        bool muted = false;
        float left = 0;  // seconds of the clip still to play; < 0 unknown
    };
    Voice* Get(int voice);
    const Voice* Get(int voice) const;
    std::function<float(const AudioClip&)> clipSeconds_;
    std::vector<Voice> voices_;
};

}  // namespace platform
