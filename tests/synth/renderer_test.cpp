// The SoundFont renderer: the same samples every time, tails that wrap round the
// loop point, and scores it refuses.
#include <gtest/gtest.h>

#include <stdexcept>

#include "check.h"
#include "soundfont.h"
#include "wav.h"

namespace {

// Renders small arrangements through a real SoundFont and checks that the output repeats exactly,
// that sound past the end wraps to the start, and that unplayable input is refused. Times and
// lengths are in sample frames: a beat of 22050 is half a second at 44100 Hz. Sketch supplies the
// piece for the repeatability and join tests, while the others build their own input.
constexpr std::int64_t kBeat = 22050;  // 120 bpm

/// Two bars for a pad (reverb and chorus) and a drum kit, with one note held
/// over the loop's end.
synth::Arrangement Sketch() {
    synth::Arrangement piece(8 * kBeat);
    const int pad = piece.AddChannel({.program = 89, .volume = 100, .reverb = 90, .chorus = 90});
    const int drums = piece.Drums({.volume = 100, .reverb = 60});
    piece.Note(pad, 0, 4 * kBeat, 57, 90);
    piece.Note(pad, 4 * kBeat, 3 * kBeat, 60, 90);
    piece.Note(pad, 7 * kBeat, 2 * kBeat, 64, 100);  // rings into the next pass
    // A hit on every beat, with key 36 on even beats and 38 on odd ones.
    for (int beat = 0; beat < 8; ++beat) piece.Note(drums, beat * kBeat, kBeat / 4, beat % 2 ? 38 : 36, 100);
    return piece;
}

TEST(SoundFontRenderer, RendersTheSameSamplesEveryTime) {
    const synth::SoundFontRenderer renderer(KEOBURST_SOUNDFONT);
    const synth::Track first = renderer.RenderLoop(Sketch());
    // The same renderer is used again, so anything left over from the first pass would show as a
    // difference.
    const synth::Track second = renderer.RenderLoop(Sketch());
    ASSERT_EQ(first.Frames(), 8 * kBeat);
    // Without this, two silent renders would count as equal.
    EXPECT_GT(first.Peak(), 0.01f);
    EXPECT_TRUE(first.Left() == second.Left() && first.Right() == second.Right());
}

TEST(SoundFontRenderer, WhatRingsPastTheEndIsHeardAtTheStartAndTheJoinIsSeamless) {
    const synth::SoundFontRenderer renderer(KEOBURST_SOUNDFONT);
    synth::Arrangement late(8 * kBeat);
    const int pad = late.AddChannel({.program = 89, .reverb = 90});
    // Held over beats 7, 8 and 9 of an 8-beat loop, so its last two beats land on beats 0 and 1.
    late.Note(pad, 7 * kBeat, 3 * kBeat, 64, 100);
    const synth::Track track = renderer.RenderLoop(late);
    float start = 0.0f;
    // Looks at the second half of beat 0. The piece has no other note, so sound here must have
    // wrapped round.
    for (std::int64_t i = kBeat / 2; i < kBeat; ++i) start = std::max(start, std::abs(track.Left()[i]));
    EXPECT_GT(start, 0.1f * track.Peak()) << "the held note's second beat plays at the top of the loop";

    synth::Track sketch = renderer.RenderLoop(Sketch());
    sketch.NormalisePeak(-9.0f);
    // The -9 matches the normalised peak above, and the wide -60 to 0 range leaves the average
    // level almost free.
    const synth::ClipTarget target{"sketch", synth::ClipKind::Loop, 1.0, 10.0, kBeat, -9.0f, {-60.0f, 0.0f}};
    const synth::ClipCheck check = synth::CheckClip(target, synth::ToPcm16(sketch));
    EXPECT_TRUE(check.Passed()) << (check.problems.empty() ? "" : check.problems.front());
}

TEST(Arrangement, RefusesNotesItCannotPlay) {
    synth::Arrangement piece(4 * kBeat);
    const int flute = piece.AddChannel({.program = 73});
    // The start must lie before the end, so the length itself is already out of range; a note may
    // still ring past it, as in Sketch.
    EXPECT_THROW(piece.Note(flute, 4 * kBeat, kBeat, 60, 100), std::invalid_argument);  // after the end
    EXPECT_THROW(piece.Note(flute, -1, kBeat, 60, 100), std::invalid_argument);
    // MIDI keys run from 0 to 127.
    EXPECT_THROW(piece.Note(flute, 0, kBeat, 128, 100), std::invalid_argument);
    EXPECT_THROW(piece.Note(flute, 0, kBeat, 60, 0), std::invalid_argument);
    EXPECT_THROW(piece.Note(synth::kDrumChannel, 0, kBeat, 36, 100), std::invalid_argument);  // no kit set up
    // With the flute this makes 15 melodic channels, none of them the drum channel, so the next
    // one is refused.
    for (int i = 1; i < 15; ++i) EXPECT_NE(piece.AddChannel({}), synth::kDrumChannel);
    EXPECT_THROW(piece.AddChannel({}), std::invalid_argument);
    // The drum channel is kept apart and is still free when the melodic ones are used up, but it
    // takes only one kit.
    EXPECT_NO_THROW(piece.Drums({}));
    EXPECT_THROW(piece.Drums({}), std::invalid_argument);
}

TEST(SoundFontRenderer, NamesAMissingSoundFont) {
    try {
        synth::SoundFontRenderer renderer("/nonexistent/none.sf2");
        // Reached only if the constructor does not throw; an exception of another type also fails
        // the test.
        FAIL() << "a missing SoundFont was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/none.sf2"), std::string::npos) << e.what();
    }
}

}  // namespace
