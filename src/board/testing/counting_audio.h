// An audio device for logic-only runs that tracks voices like TrackedAudio and
// also counts how often each clip was started.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "doubles/tracked_audio.h"

namespace board::testing {

/// Plays nothing; counts every Play() by clip name.
class CountingAudio final : public platform::AudioDevice {
public:
    bool audible() const override { return false; }
    int OpenVoice() override { return tracked_.OpenVoice(); }
    void CloseVoice(int voice) override { tracked_.CloseVoice(voice); }
    void Play(int voice, const platform::AudioClip& clip, bool loop) override;
    void Stop(int voice) override { tracked_.Stop(voice); }
    void SetLooping(int voice, bool loop) override { tracked_.SetLooping(voice, loop); }
    void SetMuted(int voice, bool muted) override { tracked_.SetMuted(voice, muted); }
    bool IsPlaying(int voice) const override { return tracked_.IsPlaying(voice); }
    void Advance(float seconds) override { tracked_.Advance(seconds); }

    /// Times the clip of this name was started since the last ResetCounts().
    int PlayCount(std::string_view clip) const;
    void ResetCounts() { plays_.clear(); }

private:
    platform::TrackedAudio tracked_;
    std::map<std::string, int, std::less<>> plays_;
};

}  // namespace board::testing
