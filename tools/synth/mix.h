// Mixing for the sound synthesiser: stereo tracks, the effects' echo and reverb, and level.
#pragma once

#include "voices.h"

#include <cstdint>
#include <vector>

namespace synth {

/// Stereo float buffer of a fixed number of frames at kSampleRate.
class Track {
public:
    explicit Track(std::int64_t frames);

    std::int64_t Frames() const { return static_cast<std::int64_t>(left_.size()); }
    double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }

    std::vector<float>& Left() { return left_; }
    std::vector<float>& Right() { return right_; }
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

    /// Mixes a mono voice in from `startFrame`; samples that fall outside the
    /// track are dropped. `pan` runs from -1 (left) to 1 (right) with equal
    /// power; `gain` is linear.
    void Add(std::int64_t startFrame, const Voice& voice, float gain, float pan);

    /// Mixes in another track of the same length, scaled by `gain`.
    void AddTrack(const Track& other, float gain);

    /// Largest absolute sample of either channel.
    float Peak() const;

    /// Multiplies every sample by `gain`.
    void Scale(float gain);

    /// Scales the track so its peak sits at `dbfs` (e.g. -3 for -3 dB full scale).
    void NormalisePeak(float dbfs);

    /// Smooth fade from silence over the first `seconds`.
    void FadeIn(float seconds);

    /// Smooth fade to exact silence over the last `seconds`.
    void FadeOut(float seconds);

private:
    std::vector<float> left_;
    std::vector<float> right_;
};

/// A stereo process with memory, fed one frame at a time.
class Effect {
public:
    virtual ~Effect() = default;
    virtual void Process(float& left, float& right) = 0;
};

/// Runs `effect` over the track in place, from its first frame to its last.
void ApplyEffect(Track& track, Effect& effect);

/// Echo settings; times in seconds.
struct EchoSettings {
    float seconds = 0.3f;    ///< time between repeats
    float feedback = 0.35f;  ///< level of each repeat relative to the last
    float toneHz = 3500.0f;  ///< repeats are low-passed here, each darker than the last
    bool pingPong = true;    ///< repeats alternate between the sides
};

/// Reverb settings; times in seconds.
struct ReverbSettings {
    float decaySeconds = 1.6f;  ///< time for the tail to fall 60 dB
    float preDelay = 0.015f;
    float dampingHz = 5000.0f;  ///< the tail loses highs above this
    float size = 1.0f;          ///< scales the room's delay lengths (0.5 .. 1.5)
};

/// How one voice enters the mix.
struct Send {
    float gain = 1.0f;    ///< linear level on the dry bus
    float pan = 0.0f;     ///< -1 left .. 1 right
    float echo = 0.0f;    ///< linear level sent to the echo
    float reverb = 0.0f;  ///< linear level sent to the reverb
};

/// Settings of the whole mix.
struct MixSettings {
    EchoSettings echo;
    ReverbSettings reverb;
    float echoReturn = 1.0f;     ///< level of the echo bus in the final mix
    float echoToReverb = 0.3f;   ///< echoes also go to the reverb, so they sit in the same room
    float reverbReturn = 1.0f;   ///< level of the reverb bus in the final mix
    float lowPassHz = 14000.0f;  ///< gentle master low-pass
};

/// A mixing desk with a dry bus and echo and reverb sends.
class Mixer {
public:
    Mixer(std::int64_t frames, const MixSettings& settings);

    /// Mixes a voice in from `startFrame` (see Track::Add) through `send`.
    void Add(std::int64_t startFrame, const Voice& voice, const Send& send);

    /// Runs the echo (which feeds the reverb), then the reverb, sums the buses,
    /// removes DC and applies the master low-pass. The mixer is spent afterwards.
    Track Mixdown();

    std::int64_t Frames() const { return dry_.Frames(); }

private:
    MixSettings settings_;
    Track dry_;
    Track echo_;
    Track reverb_;
};

}  // namespace synth
