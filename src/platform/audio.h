// Audio: clips played by audio sources, one mixer voice per source.
#pragma once

#include <string>

#include "platform/scene.h"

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
    /// Advances tracked playback by real frame time (engine use).
    virtual void Advance(float /*seconds*/) {}
};

/// Plays one clip on its own voice.
class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    bool playOnCreation = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    void SetLoop(bool loop);

    void OnCreate() override;
    void OnDestroy() override;

private:
    int voice_ = -1;
    bool mute_ = false;
};

}  // namespace platform
