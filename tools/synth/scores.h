// The game's eleven sound clips: what each must be, and the scores that make them.
#pragma once

#include "mix.h"
#include "soundfont.h"

#include <array>
#include <cstdint>

namespace synth {

enum class ClipKind {
    Effect,  ///< plays once; starts and ends in silence
    Loop,    ///< music played on repeat; its end runs on into its start
};

/// A range of average (RMS) levels, in dB relative to full scale.
struct Loudness {
    float minDbfs;
    float maxDbfs;
};

/// What the build expects of one clip.
struct ClipTarget {
    const char* name;  ///< file name without ".wav", as the game loads it
    ClipKind kind;
    double minSeconds;  ///< allowed length
    double maxSeconds;
    std::int64_t framesPerBeat;  ///< loops only: a loop is a whole number of these; 0 for effects
    float peakDbfs;              ///< level the clip is normalised to
    Loudness rms;                ///< where its average level must fall
};

/// Number of clips, in the order of the game's clip enumeration.
inline constexpr std::size_t kClipCount = 11;

/// The eleven clips in the order of the game's clip enumeration:
/// mainmenu_morning, mainmenu_night, background_morning, background_night,
/// click, eat, combo, clear, sevent, win, fail.
const std::array<ClipTarget, kClipCount>& ClipTargets();

/// Renders clip `index` (0 .. kClipCount-1) as a stereo track normalised to its
/// peak level; the music is played by `renderer`'s instruments, the effects are
/// synthesised. Pure: the same index gives the same samples on every call.
Track RenderClip(std::size_t index, const SoundFontRenderer& renderer);

}  // namespace synth
