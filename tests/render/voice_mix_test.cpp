// The audio callback's mixing, driven on plain buffers: sums, clipping, passes, looping, muting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/sdl/voice_mix.h"

namespace {

using platform::MixVoice;
using platform::MixVoices;

// Drives MixVoices on small hand-made clips and compares whole output buffers. Voice wraps a clip,
// and Mix runs the mixer over a vector of voices taken by reference, so each voice's position and
// playing flag carry over from one call to the next, as between audio callbacks. A voice only
// points at its clip's samples: the clip has to be a named vector that outlives it, never a
// temporary.
MixVoice Voice(const std::vector<std::int16_t>& clip, bool loop = false) {
    return MixVoice{.samples = clip.data(), .length = clip.size(), .playing = true, .loop = loop};
}

/// Mixes `n` samples of `voices` into a fresh buffer.
std::vector<std::int16_t> Mix(std::vector<MixVoice>& voices, std::size_t n) {
    std::vector<std::int16_t> out(n, 12345);  // anything left unwritten shows
    MixVoices(voices, out);
    return out;
}

TEST(VoiceMixTest, TwoVoicesAddUpAndTheSumIsClippedTo16Bits) {
    const std::vector<std::int16_t> a{100, -200, 30000, -30000, 20000};
    const std::vector<std::int16_t> b{1, 2, 10000, -10000, -20000};
    std::vector<MixVoice> voices{Voice(a), Voice(b)};
    // 30000 + 10000 is 40000 and clips to 32767, and the negative pair clips to -32768. Wrapping
    // to 16 bits would turn 40000 into -25536, a loud crack.
    EXPECT_EQ(Mix(voices, 5), (std::vector<std::int16_t>{101, -198, 32767, -32768, 0}));
}

TEST(VoiceMixTest, AVoiceThatDoesNotLoopEndsExactlyAtTheEndOfItsPass) {
    const std::vector<std::int16_t> clip{5, 6, 7};
    std::vector<MixVoice> voices{Voice(clip)};
    EXPECT_EQ(Mix(voices, 2), (std::vector<std::int16_t>{5, 6}));
    // Two of three samples are used, so the voice is still playing. The next call takes the 7 and
    // fills the rest with zeros.
    EXPECT_TRUE(voices[0].playing);
    EXPECT_EQ(Mix(voices, 4), (std::vector<std::int16_t>{7, 0, 0, 0})) << "silence after the last sample";
    EXPECT_FALSE(voices[0].playing);
    EXPECT_EQ(Mix(voices, 2), (std::vector<std::int16_t>{0, 0}));

    std::vector<MixVoice> exact{Voice(clip)};
    Mix(exact, 3);
    EXPECT_FALSE(exact[0].playing) << "a pass ending on the buffer's end ends the voice at once";
}

TEST(VoiceMixTest, ALoopingVoiceWrapsAcrossBuffersAndBlocks) {
    const std::vector<std::int16_t> clip{1, 2, 3};
    std::vector<MixVoice> voices{Voice(clip, true)};
    EXPECT_EQ(Mix(voices, 7), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(Mix(voices, 2), (std::vector<std::int16_t>{2, 3}));
    // Longer than the mixer's inner block, so wrapping across blocks counts too.
    const std::vector<std::int16_t> out = Mix(voices, 2000);
    // The calls before took 7 + 2 = 9 samples, three whole passes, so this buffer starts at the
    // clip's first sample and i % 3 is the right index.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], clip[i % 3]) << i;
    EXPECT_TRUE(voices[0].playing);
}

TEST(VoiceMixTest, LoopingSwitchedOffEndsAtTheEndOfTheCurrentPass) {
    const std::vector<std::int16_t> clip{1, 2, 3};
    std::vector<MixVoice> voices{Voice(clip, true)};
    Mix(voices, 4);  // one pass and one sample of the next
    voices[0].loop = false;
    // Four samples were one pass plus the 1 of the second. Clearing the loop flag lets that pass
    // finish with 2 and 3 and then ends the voice.
    EXPECT_EQ(Mix(voices, 4), (std::vector<std::int16_t>{2, 3, 0, 0}));
    EXPECT_FALSE(voices[0].playing);
}

TEST(VoiceMixTest, AMutedVoiceIsSilentKeepsItsPlaceAndStillEnds) {
    const std::vector<std::int16_t> loud{1000, 1000, 1000, 1000};
    const std::vector<std::int16_t> other{1, 2, 3, 4, 5, 6};
    std::vector<MixVoice> voices{Voice(loud), Voice(other)};
    voices[0].muted = true;
    EXPECT_EQ(Mix(voices, 2), (std::vector<std::int16_t>{1, 2}));
    voices[0].muted = false;
    // The muted voice moved on by two samples, leaving two of its four: 1000 + 3, 1000 + 4, then 5
    // alone. Had muting paused it, the third value would be 1005 and the voice would still be
    // playing.
    EXPECT_EQ(Mix(voices, 3), (std::vector<std::int16_t>{1003, 1004, 5})) << "unmuted where it would have been";
    EXPECT_FALSE(voices[0].playing);
    EXPECT_TRUE(voices[1].playing);
}

TEST(VoiceMixTest, StoppedAndEmptyVoicesAddNothing) {
    const std::vector<std::int16_t> clip{9, 9, 9};
    const std::vector<std::int16_t> none;
    // Three ways to be silent: a stopped voice with samples left, a looping voice of length zero,
    // and a default-constructed one.
    std::vector<MixVoice> voices{Voice(clip), Voice(none, true), MixVoice{}};
    voices[0].playing = false;  // what Stop does
    EXPECT_EQ(Mix(voices, 3), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_FALSE(voices[1].playing) << "a looping empty clip must not spin";
    // A stopped voice is skipped altogether, so its position stays put, unlike that of a muted
    // one.
    EXPECT_EQ(voices[0].at, 0u);
}

}  // namespace
