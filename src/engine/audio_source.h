// Audio sources: the component that plays one clip on a voice of its own.
#pragma once

#include "engine/scene.h"
#include "platform/audio.h"

namespace platform {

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
