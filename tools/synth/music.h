// The game's four music loops, written as scores for General MIDI instruments.
#pragma once

#include "soundfont.h"

#include <cstdint>

namespace synth {

// Tempos are chosen so that a beat, and a sixteenth of a beat, are whole numbers
// of frames: then every loop is exactly its number of beats long and no note
// drifts off the grid.
inline constexpr int kMenuMorningBpm = 100;
inline constexpr int kMenuNightBpm = 75;
inline constexpr int kBoardMorningBpm = 126;
inline constexpr int kBoardNightBpm = 90;

constexpr std::int64_t FramesPerBeat(int bpm) { return 60 * kSampleRate / bpm; }

/// The menu by day: G major, bright and friendly.
Arrangement MenuMorning();
/// The menu by night: F major, calm, no drums.
Arrangement MenuNight();
/// A match by day: D major, upbeat.
Arrangement BoardMorning();
/// A match by night: A minor, calm, brushed.
Arrangement BoardNight();

}  // namespace synth
