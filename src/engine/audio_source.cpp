// Audio sources: one voice each, opened on creation and closed on destroy.
#include "engine/audio_source.h"

#include "engine/services.h"

namespace platform {

// Ties a component to one voice of the audio device from OnCreate() to OnDestroy(). Outside that
// span voice_ is -1 and Play() and Stop() do nothing, but SetMute() and SetLoop() still store
// their values. OnCreate() applies a stored mute before any sound starts, and Play() passes the
// loop flag.
void AudioSource::OnCreate() {
    voice_ = services().audio->OpenVoice();
    if (mute_) services().audio->SetMuted(voice_, true);  // muted before creation
    if (playOnCreation) Play();
}

void AudioSource::OnDestroy() {
    if (voice_ >= 0) services().audio->CloseVoice(voice_);
    voice_ = -1;
}

void AudioSource::Play() {
    if (voice_ < 0 || clip.empty()) return;
    services().audio->Play(voice_, clip, loop);
}

void AudioSource::Stop() {
    if (voice_ >= 0) services().audio->Stop(voice_);
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && services().audio->IsPlaying(voice_); }

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_ >= 0) services().audio->SetMuted(voice_, mute);
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    if (voice_ >= 0) services().audio->SetLooping(voice_, value);
}

}  // namespace platform
