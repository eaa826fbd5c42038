// Audio: the device that plays clips, one mixer voice per audio source.
#pragma once

#include <string>

namespace platform {

/// A clip by name: assets are the generated files sounds/<name>.wav. Empty
/// means none (a source without a clip plays nothing).
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
};

/// The audio backend. Each voice is one mixer channel of its own, so voices
/// never cut each other. Voices are numbered from 0.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Whether sound can be heard (false where no device could be opened; the
    /// state of every voice is still tracked).
    virtual bool audible() const = 0;
    virtual int OpenVoice() = 0;
    virtual void CloseVoice(int voice) = 0;
    /// Starts the clip from its beginning (restarts it if playing).
    virtual void Play(int voice, const AudioClip& clip, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    /// Changes looping of the clip that is playing and of later plays.
    virtual void SetLooping(int voice, bool loop) = 0;
    virtual void SetMuted(int voice, bool muted) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    /// Silences the whole output while the program is out of sight (a
    /// minimised window, a hidden page) and lets it play on after; the
    /// voices keep their clips and places.
    virtual void SetPaused(bool /*paused*/) {}
    /// Advances tracked playback by real frame time (engine use).
    virtual void Advance(float /*seconds*/) {}
};

}  // namespace platform
