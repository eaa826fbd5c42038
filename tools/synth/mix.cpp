// Mixing for the sound synthesiser: stereo tracks, the effects' echo and reverb, and level.
#include "mix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace synth {

// ---------------------------------------------------------------------------
// Track

Track::Track(std::int64_t frames)
    : left_(static_cast<std::size_t>(std::max<std::int64_t>(frames, 1)), 0.0f), right_(left_.size(), 0.0f) {}

// The pan becomes an angle from 0 to a quarter turn, and its cosine and sine weight the sides, so
// their squares sum to 1. Pan 0 gives about 0.707 on each side, and pan -1 gives 1 and 0.
void Track::Add(std::int64_t startFrame, const Voice& voice, float gain, float pan) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * static_cast<float>(kPi) * 0.25f;
    const float gainLeft = gain * std::cos(angle);
    const float gainRight = gain * std::sin(angle);
    const std::int64_t frames = Frames();
    const auto count = static_cast<std::int64_t>(voice.size());

    // Clips the voice so that startFrame + i stays inside the track. A 300-sample voice at -100 on
    // a 150-frame track plays samples 100 to 249 into frames 0 to 149. A voice wholly outside
    // leaves last at or below first, and nothing is written.
    const std::int64_t first = std::max<std::int64_t>(0, -startFrame);
    const std::int64_t last = std::min(count, frames - startFrame);
    for (std::int64_t i = first; i < last; ++i) {
        const float s = voice[static_cast<std::size_t>(i)];
        const auto index = static_cast<std::size_t>(startFrame + i);
        left_[index] += s * gainLeft;
        right_[index] += s * gainRight;
    }
}

void Track::AddTrack(const Track& other, float gain) {
    // The loop indexes both tracks by this one's length, so a shorter `other` would be read past
    // its end.
    if (other.Frames() != Frames()) {
        throw std::logic_error("tracks of different lengths cannot be mixed together");
    }
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] += other.left_[i] * gain;
        right_[i] += other.right_[i] * gain;
    }
}

float Track::Peak() const {
    float peak = 0.0f;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        peak = std::max({peak, std::abs(left_[i]), std::abs(right_[i])});
    }
    return peak;
}

void Track::Scale(float gain) {
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] *= gain;
        right_[i] *= gain;
    }
}

void Track::NormalisePeak(float dbfs) {
    const float peak = Peak();
    // Silence has no level to scale from, and the division below would be by zero.
    if (peak <= 0.0f) {
        throw std::logic_error("a silent track cannot be normalised");
    }
    // Decibels of amplitude, hence the 20: -6 dBFS is about 0.5, so a peak of 0.25 is scaled by
    // about 2.
    Scale(std::pow(10.0f, dbfs / 20.0f) / peak);
}

namespace {

// Smoothstep from 0 to 1 for x in [0, 1].
float Smooth(float x) { return x * x * (3.0f - 2.0f * x); }

}  // namespace

void Track::FadeIn(float seconds) {
    // A fade longer than the track is shortened to fit it. A fade of 0 frames skips the loop, so
    // the division by `fade` never sees zero.
    const auto fade = std::min(left_.size(), static_cast<std::size_t>(SecondsToFrames(seconds)));
    for (std::size_t i = 0; i < fade; ++i) {
        // Starts at exactly 0 and stops one step short of 1, where the untouched samples take
        // over: four frames get 0, 0.16, 0.5 and 0.84.
        const float level = Smooth(static_cast<float>(i) / static_cast<float>(fade));
        left_[i] *= level;
        right_[i] *= level;
    }
}

void Track::FadeOut(float seconds) {
    const auto fade = std::min(left_.size(), static_cast<std::size_t>(SecondsToFrames(seconds)));
    const std::size_t first = left_.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        // Reaches exactly 0 on the last sample.
        const float level = Smooth(1.0f - static_cast<float>(i + 1) / static_cast<float>(fade));
        left_[first + i] *= level;
        right_[first + i] *= level;
    }
}

// The effect's memory carries over from frame to frame, so the order matters. The track keeps its
// length, so a tail still sounding at the last frame is cut off.
void ApplyEffect(Track& track, Effect& effect) {
    auto& left = track.Left();
    auto& right = track.Right();
    for (std::size_t i = 0; i < left.size(); ++i) {
        effect.Process(left[i], right[i]);
    }
}

// ---------------------------------------------------------------------------
// Effects

namespace {

std::size_t MillisecondsToFrames(float ms) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(ms * 0.001f * kSampleRate)));
}

/// Fixed delay: Read() gives the sample written `length` frames ago.
class DelayLine {
public:
    explicit DelayLine(std::size_t length) : buffer_(std::max<std::size_t>(length, 1), 0.0f) {}
    // The slot at index_ is the oldest sample and the next to be overwritten, so read before
    // writing in each frame. With length 3, a sample written at frame 0 is read at frame 3; until
    // the buffer has gone round once, reads give 0.
    float Read() const { return buffer_[index_]; }
    void WriteAndAdvance(float x) {
        buffer_[index_] = x;
        index_ = index_ + 1 == buffer_.size() ? 0 : index_ + 1;
    }
    std::size_t Length() const { return buffer_.size(); }

private:
    std::vector<float> buffer_;
    std::size_t index_ = 0;
};

class Echo final : public Effect {
public:
    // right_ takes its length from left_, which relies on left_ being declared first.
    explicit Echo(const EchoSettings& settings)
        : settings_(settings),
          left_(static_cast<std::size_t>(SecondsToFrames(settings.seconds))),
          right_(left_.Length()) {
        toneLeft_.Set(settings.toneHz);
        toneRight_.Set(settings.toneHz);
    }

    void Process(float& left, float& right) override {
        // Both sides are read before either is written, because ping-pong feeds each line from the
        // other's old sample.
        const float delayedLeft = left_.Read();
        const float delayedRight = right_.Read();
        const float feedback = settings_.feedback;
        if (settings_.pingPong) {
            // Input enters on the left; each repeat crosses to the other side.
            left_.WriteAndAdvance(toneLeft_.LowPass(0.5f * (left + right) + feedback * delayedRight));
            // With feedback 0.35, a centred click of 1 returns on the left at 1, on the right at
            // 0.35, then on the left at 0.12, before the tone filter's loss.
            right_.WriteAndAdvance(toneRight_.LowPass(feedback * delayedLeft));
        } else {
            left_.WriteAndAdvance(toneLeft_.LowPass(left + feedback * delayedLeft));
            right_.WriteAndAdvance(toneRight_.LowPass(right + feedback * delayedRight));
        }
        // Only the repeats come out; the direct sound is left to the dry bus.
        left = delayedLeft;
        right = delayedRight;
    }

private:
    EchoSettings settings_;
    DelayLine left_;
    DelayLine right_;
    OnePole toneLeft_;
    OnePole toneRight_;
};

/// Schroeder-Moorer reverb: parallel damped feedback combs, then series all-passes.
/// The right side uses slightly longer delays than the left, which decorrelates
/// the two tails and gives the room its width.
class Reverb final : public Effect {
public:
    explicit Reverb(const ReverbSettings& settings)
        : preDelay_(std::max<std::size_t>(1, static_cast<std::size_t>(SecondsToFrames(settings.preDelay)))) {
        constexpr float kCombMs[] = {29.7f, 37.1f, 41.1f, 43.7f, 31.9f, 35.3f};
        constexpr float kAllpassMs[] = {4.9f, 3.3f, 1.7f};
        constexpr float kRightSpreadMs = 0.53f;
        // Coefficient of a one-pole low-pass: a higher dampingHz brings it nearer 0, which keeps
        // more highs in the tail.
        const float damping = std::exp(-2.0f * static_cast<float>(kPi) * settings.dampingHz / kSampleRate);
        for (int side = 0; side < 2; ++side) {
            const float spread = side == 0 ? 0.0f : kRightSpreadMs;
            for (float ms : kCombMs) {
                const std::size_t length = MillisecondsToFrames(ms * settings.size + spread);
                // Chosen so every comb falls 60 dB in decaySeconds whatever its length. At 29.7 ms
                // and 1.6 s the feedback is about 0.88, and some 54 trips round the loop multiply
                // to 0.001.
                const float feedback =
                    std::pow(10.0f, -3.0f * static_cast<float>(length) / (settings.decaySeconds * kSampleRate));
                combs_[side].push_back(Comb{DelayLine(length), feedback, damping, 0.0f});
            }
            for (float ms : kAllpassMs) {
                allpasses_[side].push_back(Allpass{DelayLine(MillisecondsToFrames(ms + spread)), 0.6f});
            }
        }
    }

    void Process(float& left, float& right) override {
        // Both sides get the same mono input, so panning in the send does not reach the reverb's
        // output.
        const float input = preDelay_.Read();
        preDelay_.WriteAndAdvance(0.5f * (left + right));
        left = Side(0, input);
        right = Side(1, input);
    }

private:
    struct Comb {
        DelayLine line;
        float feedback;
        float damping;
        // Memory of the low-pass in the feedback path, kept between frames.
        float store;
    };
    struct Allpass {
        DelayLine line;
        float gain;
    };

    float Side(int side, float input) {
        float sum = 0.0f;
        for (Comb& comb : combs_[side]) {
            const float y = comb.line.Read();
            // The two weights sum to 1, so lows pass unchanged and decay at the rate `feedback`
            // sets, while highs lose more on each trip.
            comb.store = y * (1.0f - comb.damping) + comb.store * comb.damping;
            comb.line.WriteAndAdvance(input + comb.store * comb.feedback);
            sum += y;
        }
        // The average keeps the level from growing with the number of combs.
        float x = sum / static_cast<float>(combs_[side].size());
        for (Allpass& ap : allpasses_[side]) {
            const float delayed = ap.line.Read();
            // Schroeder all-pass: it smears the echoes in time without colouring the steady
            // spectrum. With gain 0.6, a click of 1 comes out as -0.6, then 0.64, then 0.384, and
            // so on.
            const float w = x + ap.gain * delayed;
            ap.line.WriteAndAdvance(w);
            x = delayed - ap.gain * w;
        }
        return x;
    }

    DelayLine preDelay_;
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
};

/// Master tone: removes DC (a 20 Hz high-pass) and rolls off the very top.
class MasterTone final : public Effect {
public:
    explicit MasterTone(float lowPassHz) {
        for (int side = 0; side < 2; ++side) {
            dc_[side].Set(20.0f);
            low1_[side].Set(lowPassHz);
            low2_[side].Set(lowPassHz);
        }
    }

    void Process(float& left, float& right) override {
        left = Filter(0, left);
        right = Filter(1, right);
    }

    // The 20 Hz high-pass is the slowest part: 120 dB takes about 14 time constants.

private:
    // Two low-passes in series roll off twice as steeply as one. Each stage and side has its own
    // filter, so their states do not mix.
    float Filter(int side, float x) { return low2_[side].LowPass(low1_[side].LowPass(dc_[side].HighPass(x))); }

    OnePole dc_[2];
    OnePole low1_[2];
    OnePole low2_[2];
};

}  // namespace

// ---------------------------------------------------------------------------
// Mixer

Mixer::Mixer(std::int64_t frames, const MixSettings& settings)
    : settings_(settings), dry_(frames), echo_(frames), reverb_(frames) {}

// The sends do not depend on send.gain: a voice with gain 0 and reverb 0.5 is heard only through
// the reverb.
void Mixer::Add(std::int64_t startFrame, const Voice& voice, const Send& send) {
    dry_.Add(startFrame, voice, send.gain, send.pan);
    if (send.echo > 0.0f) {
        echo_.Add(startFrame, voice, send.echo, send.pan);
    }
    if (send.reverb > 0.0f) {
        reverb_.Add(startFrame, voice, send.reverb, send.pan);
    }
}

Track Mixer::Mixdown() {
    Echo echo(settings_.echo);
    ApplyEffect(echo_, echo);
    // Must run after the echo has replaced its bus with repeats and before the reverb processes
    // its own bus in place.
    reverb_.AddTrack(echo_, settings_.echoToReverb);

    Reverb reverb(settings_.reverb);
    ApplyEffect(reverb_, reverb);

    dry_.AddTrack(echo_, settings_.echoReturn);
    dry_.AddTrack(reverb_, settings_.reverbReturn);

    MasterTone tone(settings_.lowPassHz);
    ApplyEffect(dry_, tone);
    // dry_ is a member, so a plain return would copy it. The move leaves it with no frames, and a
    // second Mixdown would throw in AddTrack.
    return std::move(dry_);
}

}  // namespace synth
