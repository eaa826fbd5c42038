// Self-check of rendered clips: format, length, level, clean edges and seamless loop joins.
#include "check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace synth {

namespace {

constexpr double kFullScale = 32767.0;

// How far the peak may sit from the level the clip is normalised to.
constexpr double kPeakToleranceDb = 0.5;

// An effect's first and last samples must be below this (about -66 dBFS).
constexpr int kSilentEdge = 16;

// Joins within this many 16-bit steps pass whatever the loop's own statistics:
// a nearly silent stretch around the join has tiny typical steps.
constexpr int kJoinFloor = 2;

double ToDbfs(double level) { return level > 0.0 ? 20.0 * std::log10(level / kFullScale) : -200.0; }

/// Histogram of absolute differences; the 99.9th percentile from it in O(n).
class Spread {
public:
    void Add(int value) {
        ++counts_[static_cast<std::size_t>(std::min(std::abs(value), kMax))];
        ++total_;
    }

    int Percentile999() const {
        const long long wanted = total_ - total_ / 1000;
        long long seen = 0;
        for (int v = 0; v <= kMax; ++v) {
            seen += counts_[static_cast<std::size_t>(v)];
            if (seen >= wanted) {
                return v;
            }
        }
        return kMax;
    }

private:
    static constexpr int kMax = 4 * 32768;
    std::vector<long long> counts_ = std::vector<long long>(kMax + 1, 0);
    long long total_ = 0;
};

void CheckJoin(const Pcm16& pcm, ClipCheck& check) {
    const std::int64_t n = pcm.Frames();
    if (n < 3) {
        check.problems.push_back("the loop is too short to join");
        return;
    }
    for (int c = 0; c < pcm.channels; ++c) {
        const auto x = [&](std::int64_t i) { return static_cast<int>(pcm.At(((i % n) + n) % n, c)); };
        Spread steps;
        Spread kinks;
        for (std::int64_t i = 0; i + 1 < n; ++i) {
            steps.Add(x(i + 1) - x(i));
        }
        for (std::int64_t i = 1; i + 1 < n; ++i) {
            kinks.Add(x(i + 1) - 2 * x(i) + x(i - 1));
        }
        const int join = std::abs(x(0) - x(n - 1));
        const int kink = std::max(std::abs(x(0) - 2 * x(n - 1) + x(n - 2)), std::abs(x(1) - 2 * x(0) + x(n - 1)));
        const int typicalStep = steps.Percentile999();
        const int typicalKink = kinks.Percentile999();
        if (join > std::max(typicalStep, kJoinFloor) || kink > std::max(typicalKink, kJoinFloor)) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "channel %d jumps at the loop point: step %d against a typical %d, kink %d against %d", c,
                          join, typicalStep, kink, typicalKink);
            check.problems.emplace_back(line);
        }
        // Report the channel whose join stands out most.
        if (join * std::max(check.typicalStep, 1) >= check.joinStep * std::max(typicalStep, 1)) {
            check.joinStep = join;
            check.typicalStep = typicalStep;
            check.joinKink = kink;
            check.typicalKink = typicalKink;
        }
    }
}

}  // namespace

ClipCheck CheckClip(const ClipTarget& target, const Pcm16& pcm) {
    ClipCheck check;
    char line[200];
    if (pcm.sampleRate != kSampleRate) {
        std::snprintf(line, sizeof line, "the sample rate is %d Hz, not %d Hz", pcm.sampleRate, kSampleRate);
        check.problems.emplace_back(line);
    }
    if (pcm.channels < 1 || pcm.channels > 2) {
        std::snprintf(line, sizeof line, "the clip has %d channels, not 1 or 2", pcm.channels);
        check.problems.emplace_back(line);
        return check;
    }
    const std::int64_t frames = pcm.Frames();
    if (frames == 0) {
        check.problems.emplace_back("the clip is empty");
        return check;
    }

    check.seconds = static_cast<double>(frames) / kSampleRate;
    if (check.seconds < target.minSeconds || check.seconds > target.maxSeconds) {
        std::snprintf(line, sizeof line, "it lasts %.3f s, outside %.3f to %.3f s", check.seconds, target.minSeconds,
                      target.maxSeconds);
        check.problems.emplace_back(line);
    }

    int peak = 0;
    double energy = 0.0;
    for (std::int16_t s : pcm.samples) {
        const int magnitude = std::abs(static_cast<int>(s));
        peak = std::max(peak, magnitude);
        energy += static_cast<double>(s) * s;
        if (magnitude >= 32767) {
            ++check.fullScaleSamples;
        }
    }
    check.peakDbfs = ToDbfs(peak);
    check.rmsDbfs = ToDbfs(std::sqrt(energy / static_cast<double>(pcm.samples.size())));
    if (check.fullScaleSamples > 0) {
        std::snprintf(line, sizeof line, "%d samples reach full scale, so it clips", check.fullScaleSamples);
        check.problems.emplace_back(line);
    }
    if (std::abs(check.peakDbfs - target.peakDbfs) > kPeakToleranceDb) {
        std::snprintf(line, sizeof line, "its peak is %.2f dBFS, not %.1f dBFS", check.peakDbfs,
                      static_cast<double>(target.peakDbfs));
        check.problems.emplace_back(line);
    }

    if (target.kind == ClipKind::Loop) {
        if (target.framesPerBeat > 0 && frames % target.framesPerBeat != 0) {
            std::snprintf(line, sizeof line, "its %lld frames are not a whole number of %lld-frame beats",
                          static_cast<long long>(frames), static_cast<long long>(target.framesPerBeat));
            check.problems.emplace_back(line);
        }
        CheckJoin(pcm, check);
    } else {
        for (int c = 0; c < pcm.channels; ++c) {
            check.edgeStart = std::max(check.edgeStart, std::abs(static_cast<int>(pcm.At(0, c))));
            check.edgeEnd = std::max(check.edgeEnd, std::abs(static_cast<int>(pcm.At(frames - 1, c))));
        }
        if (check.edgeStart > kSilentEdge || check.edgeEnd > kSilentEdge) {
            std::snprintf(line, sizeof line, "it does not start and end in silence (first %d, last %d)",
                          check.edgeStart, check.edgeEnd);
            check.problems.emplace_back(line);
        }
    }
    return check;
}

std::string DescribeCheck(const ClipTarget& target, const Pcm16& pcm, const ClipCheck& check) {
    char line[320];
    const char* layout = pcm.channels == 1 ? "mono" : "stereo";
    if (target.kind == ClipKind::Loop) {
        const double beats = target.framesPerBeat > 0
                                 ? static_cast<double>(pcm.Frames()) / static_cast<double>(target.framesPerBeat)
                                 : 0.0;
        std::snprintf(line, sizeof line,
                      "%-18s %7.3f s %-6s peak %6.2f dBFS  rms %6.2f dBFS  %3.0f beats  "
                      "join step %d (typical %d) kink %d (typical %d)  %s",
                      target.name, check.seconds, layout, check.peakDbfs, check.rmsDbfs, beats, check.joinStep,
                      check.typicalStep, check.joinKink, check.typicalKink, check.Passed() ? "ok" : "FAILED");
    } else {
        std::snprintf(line, sizeof line, "%-18s %7.3f s %-6s peak %6.2f dBFS  rms %6.2f dBFS  edges %d/%d  %s",
                      target.name, check.seconds, layout, check.peakDbfs, check.rmsDbfs, check.edgeStart, check.edgeEnd,
                      check.Passed() ? "ok" : "FAILED");
    }
    return line;
}

}  // namespace synth
