// Music played by General MIDI instruments: a piece's channels and notes, rendered offline by FluidSynth.
#pragma once

#include "mix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

/// The General MIDI channel that plays the percussion kit.
inline constexpr int kDrumChannel = 9;

/// How one channel of a piece is set up: a General MIDI program and its place in the mix.
/// Levels are MIDI controller values, 0..127.
struct Instrument {
    int program = 0;  ///< General MIDI program, 0-based (0 grand piano, 73 flute...); ignored for drums
    int volume = 100;
    int pan = 64;  ///< 0 left, 64 centre, 127 right
    int reverb = 40;
    int chorus = 0;
};

/// One note on a channel, in frames from the start of the piece.
struct MidiNote {
    std::int64_t frame;
    std::int64_t frames;  ///< held this long; the instrument's release follows
    int channel;
    int key;       ///< MIDI key, 60 = C4
    int velocity;  ///< 1..127
};

/// A looping piece for General MIDI instruments: up to 16 channels (the tenth is
/// the drum kit) and their notes. Notes may start anywhere in the loop; what
/// rings on past its end is heard at its start (see SoundFontRenderer).
class Arrangement {
public:
    explicit Arrangement(std::int64_t frames);

    std::int64_t Frames() const { return frames_; }

    /// A melodic channel playing `instrument`; throws when the fifteen are taken.
    int AddChannel(const Instrument& instrument);

    /// The drum channel, set up with `instrument`'s levels.
    int Drums(const Instrument& instrument);

    /// Adds a note; throws for a channel that was not set up, a key or velocity
    /// out of range, or a note that starts outside the loop.
    void Note(int channel, std::int64_t frame, std::int64_t frames, int key, int velocity);

    const std::vector<MidiNote>& Notes() const { return notes_; }
    /// Set-up of each channel that plays, by channel number.
    const std::vector<std::pair<int, Instrument>>& Channels() const { return channels_; }

private:
    std::int64_t frames_;
    std::vector<std::pair<int, Instrument>> channels_;
    std::vector<MidiNote> notes_;
};

/// Renders arrangements through FluidSynth with one SoundFont, offline and
/// deterministically: the synthesiser is made afresh for every piece with the
/// same fixed settings (one thread, every sample loaded up front, reverb and
/// chorus set once here), and samples are pulled with fluid_synth_write_float,
/// never through an audio driver.
class SoundFontRenderer {
public:
    /// Throws std::runtime_error naming the file when it is not a SoundFont.
    explicit SoundFontRenderer(std::string soundFontPath);

    /// Renders one pass of the loop (pieces may render on several threads at
    /// once: each has a synthesiser of its own), then lets every note and the reverb ring
    /// out and mixes that tail back in at the loop's start, as the next pass
    /// would hear it: the last frame runs on into the first. Not normalised.
    Track RenderLoop(const Arrangement& arrangement) const;

private:
    std::string path_;
};

}  // namespace synth
