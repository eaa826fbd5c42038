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
    // Effects: the first and last samples, which must be (near) silent.
    int edgeStart = 0;
    int edgeEnd = 0;

    bool Passed() const { return problems.empty(); }
};

/// Checks one clip against what the build expects of it.
ClipCheck CheckClip(const ClipTarget& target, const Pcm16& pcm);

/// One line describing the measurements, e.g. for the --check report.
std::string DescribeCheck(const ClipTarget& target, const Pcm16& pcm, const ClipCheck& check);

}  // namespace synth
