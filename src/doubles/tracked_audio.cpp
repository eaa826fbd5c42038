// Voice state without sound output.
#include "doubles/tracked_audio.h"

namespace platform {

// Keeps a table of voices whose index is the handle callers hold. Calls on a voice look it up with
// Get(), which yields null for a negative, out-of-range or closed handle, so commands then do
// nothing and queries answer false. Play() notes the clip's length and Advance() counts it down.
TrackedAudio::Voice* TrackedAudio::Get(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].open) return nullptr;
    return &voices_[voice];
}

const TrackedAudio::Voice* TrackedAudio::Get(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].open) return nullptr;
    return &voices_[voice];
}

int TrackedAudio::OpenVoice() {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].open) {
            // The lowest closed slot is reused with default state, so no mute or loop carries
            // over.
            voices_[i] = Voice{.open = true};
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{.open = true});
    return static_cast<int>(voices_.size() - 1);
}

void TrackedAudio::CloseVoice(int voice) {
    if (Voice* v = Get(voice)) *v = Voice{};
}

void TrackedAudio::Play(int voice, const AudioClip& clip, bool loop) {
    Voice* v = Get(voice);
    if (!v) return;
    v->playing = true;
    v->loop = loop;
    v->left = clipSeconds_ ? clipSeconds_(clip) : -1.0f;
}

void TrackedAudio::Stop(int voice) {
    if (Voice* v = Get(voice)) v->playing = false;
}

void TrackedAudio::SetLooping(int voice, bool loop) {
    if (Voice* v = Get(voice)) v->loop = loop;
}

void TrackedAudio::SetMuted(int voice, bool muted) {
    if (Voice* v = Get(voice)) v->muted = muted;
}

bool TrackedAudio::IsPlaying(int voice) const {
    const Voice* v = Get(voice);
    return v && v->playing;
}

bool TrackedAudio::IsMuted(int voice) const {
    const Voice* v = Get(voice);
    return v && v->muted;
}

bool TrackedAudio::IsLooping(int voice) const {
    const Voice* v = Get(voice);
    return v && v->loop;
}

void TrackedAudio::Advance(float seconds) {
    for (auto& v : voices_) {
        // Looping voices and those of unknown length are not counted down. With 1.0 s left, steps
        // of 0.4 leave 0.6, then 0.2, and the third ends the clip.
        if (!v.playing || v.loop || v.left < 0) continue;
        v.left -= seconds;
        if (v.left <= 0) v.playing = false;
    }
}

}  // namespace platform
