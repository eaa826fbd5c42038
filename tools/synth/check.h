// Self-check of rendered clips: format, length, level, clean edges and seamless loop joins.
#pragma once

#include "scores.h"
#include "wav.h"

#include <string>
#include <vector>

namespace synth {

/// What the check measured of one clip, and what it found wrong.
struct ClipCheck {
    std::vector<std::string> problems;  ///< one sentence each; empty when the clip passes
    double seconds = 0.0;
    double peakDbfs = 0.0;  ///< relative to 16-bit full scale
    double rmsDbfs = 0.0;
    int fullScaleSamples = 0;  ///< samples at +-32767 or beyond: clipping
    // Loops: the step across the loop point (last frame to first) against the
    // steps inside the loop, both as first differences (a jump) and second
    // differences (a kink), in 16-bit units; the worst channel is reported.
    int joinStep = 0;
    int typicalStep = 0;  ///< 99.9th percentile of |x[i+1] - x[i]|
    int joinKink = 0;
    int typicalKink = 0;  ///< 99.9th percentile of |x[i+1] - 2 x[i] + x[i-1]|
    // Loops: the two most alike stretches of kRepeatWindowSeconds (see MostAlikeStretches).
    double repeatSimilarity = 0.0;
    double repeatFirstSeconds = 0.0;
    double repeatSecondSeconds = 0.0;
    // Effects: the first and last samples, which must be (near) silent.
    int edgeStart = 0;
    int edgeEnd = 0;

    bool Passed() const { return problems.empty(); }
};

/// A stretch of music this long must not come round twice in one pass of a loop.
inline constexpr double kRepeatWindowSeconds = 20.0;

/// Two stretches this alike (see MostAlikeStretches) sound the same.
inline constexpr double kRepeatSimilarity = 0.9;

/// Where a clip comes closest to repeating itself.
struct Repeat {
    double similarity = 0.0;  ///< 1 for the same sound, near 0 for unrelated music
    double firstSeconds = 0.0;
    double secondSeconds = 0.0;
};

/// Compares every two stretches of `windowSeconds` at least 4 s apart in `pcm`
/// and returns the most alike pair. Alike means the same notes at the same
/// moments: each 50 ms of the decoded samples becomes its spectrum in 24 bands
/// (log energy, less each band's mean over the clip), and two stretches are
/// compared by the correlation of those spectra, moment by moment.
Repeat MostAlikeStretches(const Pcm16& pcm, double windowSeconds);

/// Checks one clip against what the build expects of it.
ClipCheck CheckClip(const ClipTarget& target, const Pcm16& pcm);

/// One line describing the measurements, e.g. for the --check report.
std::string DescribeCheck(const ClipTarget& target, const Pcm16& pcm, const ClipCheck& check);

}  // namespace synth
