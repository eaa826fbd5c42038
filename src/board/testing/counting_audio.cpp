// Play counts on top of tracked voices.
#include "board/testing/counting_audio.h"

namespace board::testing {

void CountingAudio::Play(int voice, const platform::AudioClip& clip, bool loop) {
    ++plays_[clip.name];
    tracked_.Play(voice, clip, loop);
}

int CountingAudio::PlayCount(std::string_view clip) const {
    auto it = plays_.find(clip);
    return it == plays_.end() ? 0 : it->second;
}

}  // namespace board::testing
