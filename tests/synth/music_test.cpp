// The music as the build renders it, and the faults its checks must catch.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "check.h"
#include "scores.h"
#include "wav.h"

namespace {

// Holds the rendered music to its targets, then feeds the same checks damaged or synthetic clips
// to prove that they notice. A track is read from the build's sounds folder, measured by CheckClip
// against the target of the same name, and its problems are joined into one string for messages
// and text searches. Repeats are looked for separately with MostAlikeStretches. A track that
// cannot be read marks the test as failed, but the test carries on with whatever the clip then
// holds.
synth::Pcm16 ReadTrack(const char* name) {
    synth::Pcm16 pcm;
    std::string error;
    const std::filesystem::path path = std::filesystem::path(KEOBURST_SOUNDS_DIR) / (std::string(name) + ".wav");
    EXPECT_TRUE(synth::ReadSound(path, pcm, error)) << error;
    return pcm;
}

// Compares the text of the names, not their pointers. An unknown name throws, which GoogleTest
// reports as a failure of the calling test.
const synth::ClipTarget& Target(const char* name) {
    for (const synth::ClipTarget& target : synth::ClipTargets()) {
        if (std::string(target.name) == name) return target;
    }
    throw std::invalid_argument(name);
}

// Empty when the check found nothing; otherwise each problem is followed by "; ", so tests can
// search for a fragment of its wording.
std::string Problems(const synth::ClipCheck& check) {
    std::string out;
    for (const std::string& p : check.problems) out += p + "; ";
    return out;
}

// Each name serves both as the WAV file's stem and as the key of its clip target, so the two must
// agree.
constexpr const char* kTracks[] = {"mainmenu_morning", "mainmenu_night", "background_morning", "background_night"};

TEST(Music, EachTrackRunsLongAtItsLevelAndJoinsSeamlessly) {
    for (const char* name : kTracks) {
        // All tracks share one test, so this puts the track's name into every failure message.
        SCOPED_TRACE(name);
        const synth::ClipTarget& target = Target(name);
        const synth::Pcm16 pcm = ReadTrack(name);
        const synth::ClipCheck check = synth::CheckClip(target, pcm);
        EXPECT_EQ(pcm.sampleRate, 44100);
        EXPECT_EQ(pcm.channels, 2);
        EXPECT_GE(check.seconds, 90.0);
        EXPECT_EQ(check.fullScaleSamples, 0);
        EXPECT_NEAR(check.peakDbfs, -9.0, 0.5);
        EXPECT_GE(check.rmsDbfs, target.rms.minDbfs);
        EXPECT_LE(check.rmsDbfs, target.rms.maxDbfs);
        // The join is judged against the clip's own typical movement. The floor of 2 keeps a very
        // smooth clip from failing over a tiny step.
        EXPECT_LE(check.joinStep, std::max(check.typicalStep, 2));
        EXPECT_LE(check.joinKink, std::max(check.typicalKink, 2));
        // Also covers whatever CheckClip reports beyond the measurements above, and prints it.
        EXPECT_TRUE(check.Passed()) << Problems(check);
    }
}

TEST(Music, NoTwentySecondsComeRoundTwiceInAPass) {
    for (const char* name : kTracks) {
        // One comparison is enough for a track: if its most alike pair is below the limit, so are
        // the others.
        const synth::Repeat repeat = synth::MostAlikeStretches(ReadTrack(name), 20.0);
        EXPECT_LT(repeat.similarity, synth::kRepeatSimilarity)
            << name << ": " << repeat.firstSeconds << " s and " << repeat.secondSeconds << " s";
    }
}

/// `pcm` with the stretch [from, from + seconds) copied over the one at `to`.
synth::Pcm16 Spliced(synth::Pcm16 pcm, double from, double to, double seconds) {
    // Turns seconds into an index into interleaved stereo samples. Truncating to a whole frame
    // before doubling keeps it on a left sample: at 44100 Hz, 10 s gives 441000 frames and index
    // 882000.
    const auto frame = [&](double s) { return static_cast<std::size_t>(s * pcm.sampleRate) * 2; };
    // `pcm` is a copy, so the caller's clip is untouched. Both stretches must lie inside the clip,
    // and `to` must not fall inside the source stretch, because std::copy runs forwards.
    std::copy(pcm.samples.begin() + static_cast<std::ptrdiff_t>(frame(from)),
              pcm.samples.begin() + static_cast<std::ptrdiff_t>(frame(from + seconds)),
              pcm.samples.begin() + static_cast<std::ptrdiff_t>(frame(to)));
    return pcm;
}

TEST(RepeatCheck, FindsAStretchPlayedTwice) {
    const synth::Pcm16 original = ReadTrack("background_morning");
    // A passage pasted twice into the piece.
    const synth::Repeat pasted = synth::MostAlikeStretches(Spliced(original, 10.0, 55.0, 22.0), 20.0);
    EXPECT_GT(pasted.similarity, 0.98);
    // The passage from 10 s was pasted at 55 s, so the two lie 45 s apart.
    EXPECT_NEAR(pasted.secondSeconds - pasted.firstSeconds, 45.0, 0.1);
    EXPECT_GE(pasted.firstSeconds, 9.9);  // any 20 s of the 22 pasted
    // The last 20 s window inside the pasted 22 s starts at 10 + 22 - 20 = 12 s; the rest is
    // tolerance.
    EXPECT_LE(pasted.firstSeconds, 12.1);
    // A short loop played over and over, as a 24 s piece would be heard in a match.
    synth::Pcm16 looped = original;
    // Pastes at 24 s and 48 s; a paste at 72 s would end at 96 s, past the limit. The first 72 s
    // are then three equal passes.
    for (double at = 24.0; at + 24.0 <= 90.0; at += 24.0) looped = Spliced(looped, 0.0, at, 24.0);
    const synth::Repeat again = synth::MostAlikeStretches(looped, 20.0);
    EXPECT_GT(again.similarity, 0.98);
    // The best pair may be one or two passes apart, 24 s or 48 s, so only the remainder is
    // checked.
    EXPECT_NEAR(std::fmod(again.secondSeconds - again.firstSeconds, 24.0), 0.0, 0.2);
    synth::ClipCheck check = synth::CheckClip(Target("background_morning"), looped);
    EXPECT_NE(Problems(check).find("come round again"), std::string::npos) << Problems(check);
}

/// `seconds` of a stereo sine with `cycles` periods in all, at `amplitude`.
synth::Pcm16 Sine(double seconds, double cycles, double amplitude) {
    synth::Pcm16 pcm;
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * pcm.sampleRate));
    for (std::int64_t i = 0; i < frames; ++i) {
        // The phase runs over the whole clip, so a whole number of cycles meets itself at the loop
        // point and a fraction leaves a jump. `amplitude` is in sample units and must fit 16 bits.
        const double x =
            amplitude * std::sin(2.0 * synth::kPi * cycles * static_cast<double>(i) / static_cast<double>(frames));
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(x)));
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(x)));
    }
    return pcm;
}

TEST(LoopCheck, RefusesJumpsAtTheJoinAndLevelsOffTarget) {
    const synth::ClipTarget& target = Target("mainmenu_morning");  // 100 bpm: 0.6 s beats
    const double seconds = 160 * 0.6;                              // 96 s, whole beats
    const double shortSeconds = 20 * 0.6;                          // too short to be compared for repeats
    // Converts -9 dBFS to a sample value: 10^(-0.45) is about 0.355, giving about 11626.
    const double peak = 32767.0 * std::pow(10.0, -9.0 / 20.0);
    struct Case {
        const char* what;
        synth::Pcm16 pcm;
        const char* present;  // a problem the check must report
        const char* absent;   // one it must not
    };
    // The first sine joins cleanly, but averages only about 3 dB below its peak. With 5000.25
    // cycles the wave ends near its crest and drops to zero at the join. A quarter of the
    // amplitude is 12 dB less, and 12.3 s is 20.5 beats.
    const Case cases[] = {
        {"whole cycles in the loop", Sine(seconds, 40000.0, peak), "average level", "jumps at the loop point"},
        {"a quarter cycle over at the join", Sine(shortSeconds, 5000.25, peak), "jumps at the loop point", nullptr},
        {"12 dB too quiet", Sine(shortSeconds, 5000.0, peak / 4.0), "its peak is", "jumps at the loop point"},
        {"not whole beats", Sine(shortSeconds + 0.3, 5000.0, peak), "beats", nullptr},
        {"too short", Sine(shortSeconds, 5000.0, peak), "lasts", nullptr},
    };
    for (const Case& c : cases) {
        const std::string problems = Problems(synth::CheckClip(target, c.pcm));
        if (c.present != nullptr) {
            EXPECT_NE(problems.find(c.present), std::string::npos) << c.what << ": " << problems;
        }
        // A null `absent` means that the case makes no claim about other problems.
        if (c.absent != nullptr) {
            EXPECT_EQ(problems.find(c.absent), std::string::npos) << c.what << ": " << problems;
        }
    }
}

}  // namespace
