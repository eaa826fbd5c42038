// Self-check of rendered clips: format, length, level, clean edges and seamless loop joins.
#include "check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace synth {

namespace {

// Measures a rendered 16-bit clip, compares the figures with its target and turns each miss into a
// sentence. CheckClip tests format and length, then level, and then takes one of two routes: loops
// go to the join and repeat checks, other clips to a test of their first and last samples. These
// steps share one ClipCheck and append to its problems list, and an empty list is what counts as a
// pass. The repeat search first reduces the clip to rows of band energies and then compares
// stretches of rows, not raw samples.
constexpr double kFullScale = 32767.0;

// How far the peak may sit from the level the clip is normalised to.
constexpr double kPeakToleranceDb = 0.5;

// An effect's first and last samples must be below this (about -66 dBFS).
constexpr int kSilentEdge = 16;

// Joins within this many 16-bit steps pass whatever the loop's own statistics:
// a nearly silent stretch around the join has tiny typical steps.
constexpr int kJoinFloor = 2;

// Digital silence has no logarithm, so level 0 maps to -200 dB, which keeps later comparisons and
// printing finite. A level of 16384 gives about -6.02.
double ToDbfs(double level) { return level > 0.0 ? 20.0 * std::log10(level / kFullScale) : -200.0; }

/// Histogram of absolute differences; the 99.9th percentile from it in O(n).
class Spread {
public:
    void Add(int value) {
        ++counts_[static_cast<std::size_t>(std::min(std::abs(value), kMax))];
        ++total_;
    }

    // Walks up from zero until all but a thousandth of the values are covered. With 5000 values,
    // 4995 must be seen, so the five largest cannot raise the result. Below 1000 values the
    // division gives 0 and the result is the largest value; with no values it is 0.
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
    // Large enough for any second difference of 16-bit samples: the extreme, 32767 + 2 * 32768 +
    // 32767 = 131070, still has a bin of its own.
    static constexpr int kMax = 4 * 32768;
    std::vector<long long> counts_ = std::vector<long long>(kMax + 1, 0);
    long long total_ = 0;
};

// Judges the wrap from last frame to first by the loop's own movement, one channel at a time: a
// step that is normal in bright, loud material would be a click in a quiet pad. Three frames are
// the least that give one second difference inside the loop.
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
        // Stops at the last inner pair, so the step across the join does not count towards the
        // typical value it is measured against.
        for (std::int64_t i = 0; i + 1 < n; ++i) {
            steps.Add(x(i + 1) - x(i));
        }
        for (std::int64_t i = 1; i + 1 < n; ++i) {
            kinks.Add(x(i + 1) - 2 * x(i) + x(i - 1));
        }
        const int join = std::abs(x(0) - x(n - 1));
        // Two second differences straddle the join, one centred on the last frame and one on the
        // first; the larger counts. They catch a sudden change of slope even where the step itself
        // is small.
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

// The repeat check's spectra: 50 ms hops, 4096-sample frames, 24 bands from 60 Hz to 8 kHz.
constexpr int kHop = kSampleRate / 20;
// Must stay a power of two for Fft. At 44100 Hz a frame lasts about 93 ms, longer than the
// 2205-sample hop, so neighbouring frames overlap.
constexpr int kFrame = 4096;
constexpr int kBands = 24;
constexpr double kLowestHz = 60.0;
constexpr double kHighestHz = 8000.0;
// Sound held for a moment resembles itself a few rows later, so short lags would win every time.
// The lag is below kRepeatWindowSeconds, so the two stretches compared may overlap.
constexpr double kMinimumLagSeconds = 4.0;

/// In-place radix-2 FFT; `x.size()` is a power of two.
void Fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    // Puts the input in bit-reversed order, which the butterflies below rely on. j counts in
    // reverse, carrying from the top bit down: for n = 8 it runs 0, 4, 2, 6, 1, 5, 3, 7. Swapping
    // only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    // Merges transforms of half the length into whole ones, doubling until the full size is
    // reached. The result is not scaled by n.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

/// Band spectra of the clip, one row of kBands a hop, each band less its mean.
std::vector<std::array<double, kBands>> Spectra(const Pcm16& pcm) {
    const std::int64_t frames = pcm.Frames();
    std::vector<double> mono(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (int c = 0; c < pcm.channels; ++c) {
            sum += pcm.At(i, c);
        }
        mono[static_cast<std::size_t>(i)] = sum / (pcm.channels * 32768.0);
    }
    // Which band each FFT bin falls in (-1: outside them all).
    std::vector<int> bandOf(kFrame / 2, -1);
    for (int bin = 1; bin < kFrame / 2; ++bin) {
        const double hz = static_cast<double>(bin) * pcm.sampleRate / kFrame;
        if (hz >= kLowestHz && hz < kHighestHz) {
            // Bands are equally wide in pitch, not in Hz. At 44100 Hz, bin 93 lies at about 1001
            // Hz and lands in band 13. The strict upper limit above keeps the index below kBands.
            bandOf[static_cast<std::size_t>(bin)] =
                static_cast<int>(kBands * std::log(hz / kLowestHz) / std::log(kHighestHz / kLowestHz));
        }
    }
    std::vector<double> window(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        // A Hann window fades both ends of the frame to zero, so that cutting the signal there
        // does not smear energy into other bands.
        window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kFrame);
    }
    std::vector<std::array<double, kBands>> rows;
    std::vector<std::complex<double>> buffer(kFrame);
    // Only whole frames are analysed: a tail too short for one is left out, and a clip under 4096
    // frames yields no rows.
    for (std::int64_t start = 0; start + kFrame <= frames; start += kHop) {
        for (int i = 0; i < kFrame; ++i) {
            buffer[static_cast<std::size_t>(i)] =
                mono[static_cast<std::size_t>(start + i)] * window[static_cast<std::size_t>(i)];
        }
        Fft(buffer);
        std::array<double, kBands> energy{};
        for (int bin = 1; bin < kFrame / 2; ++bin) {
            const int band = bandOf[static_cast<std::size_t>(bin)];
            if (band >= 0) {
                energy[static_cast<std::size_t>(band)] += std::norm(buffer[static_cast<std::size_t>(bin)]);
            }
        }
        for (double& e : energy) {
            // The small offset keeps the logarithm finite for an empty band, which becomes -9.
            e = std::log10(e + 1e-9);
        }
        rows.push_back(energy);
    }
    // Without this step the clip's overall tone colour, present in every row, would make all
    // stretches look alike. What remains is how each moment differs from the average.
    std::array<double, kBands> mean{};
    for (const auto& row : rows) {
        for (int b = 0; b < kBands; ++b) {
            mean[static_cast<std::size_t>(b)] += row[static_cast<std::size_t>(b)] / static_cast<double>(rows.size());
        }
    }
    for (auto& row : rows) {
        for (int b = 0; b < kBands; ++b) {
            row[static_cast<std::size_t>(b)] -= mean[static_cast<std::size_t>(b)];
        }
    }
    return rows;
}

// A clip too short to hold two stretches comes back with similarity 0 and so raises no problem.
void CheckRepeats(const Pcm16& pcm, ClipCheck& check) {
    const Repeat repeat = MostAlikeStretches(pcm, kRepeatWindowSeconds);
    check.repeatSimilarity = repeat.similarity;
    check.repeatFirstSeconds = repeat.firstSeconds;
    check.repeatSecondSeconds = repeat.secondSeconds;
    if (repeat.similarity > kRepeatSimilarity) {
        char line[200];
        std::snprintf(line, sizeof line, "the %.0f s from %.1f s come round again at %.1f s (similarity %.2f)",
                      kRepeatWindowSeconds, repeat.firstSeconds, repeat.secondSeconds, repeat.similarity);
        check.problems.emplace_back(line);
    }
}

}  // namespace

// Tries each lag from the minimum up and, for each, every start, scoring the pair by the cosine of
// the angle between their rows. Running sums make a window's total one subtraction, so the cost
// grows with the square of the row count but not with the window length.
Repeat MostAlikeStretches(const Pcm16& pcm, double windowSeconds) {
    Repeat best;
    if (pcm.channels < 1 || pcm.sampleRate <= 0) {
        return best;
    }
    const std::vector<std::array<double, kBands>> rows = Spectra(pcm);
    const auto count = static_cast<std::int64_t>(rows.size());
    const auto secondsPerRow = static_cast<double>(kHop) / pcm.sampleRate;
    const auto window = static_cast<std::int64_t>(std::lround(windowSeconds / secondsPerRow));
    const auto minLag = static_cast<std::int64_t>(std::lround(kMinimumLagSeconds / secondsPerRow));
    // For 20 s at 44100 Hz the window is 400 rows and the minimum lag 80, so fewer than 480 rows
    // leave nothing to compare.
    if (window <= 0 || count < window + minLag) {
        return best;
    }
    const auto dot = [&](std::int64_t a, std::int64_t b) {
        double sum = 0.0;
        for (int k = 0; k < kBands; ++k) {
            sum += rows[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)] *
                   rows[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)];
        }
        return sum;
    };
    // Running sums over a window: of each row's energy, and per lag of the
    // products of rows that far apart.
    std::vector<double> energy(static_cast<std::size_t>(count) + 1, 0.0);
    for (std::int64_t i = 0; i < count; ++i) {
        energy[static_cast<std::size_t>(i + 1)] = energy[static_cast<std::size_t>(i)] + dot(i, i);
    }
    const auto windowEnergy = [&](std::int64_t start) {
        return energy[static_cast<std::size_t>(start + window)] - energy[static_cast<std::size_t>(start)];
    };
    std::vector<double> products(static_cast<std::size_t>(count) + 1, 0.0);
    for (std::int64_t lag = minLag; lag + window <= count; ++lag) {
        const std::int64_t pairs = count - lag;
        // Reuses one buffer for all lags. Entry 0 stays 0 and entries up to `pairs` are rewritten;
        // older values beyond that are not read, because start + window never exceeds `pairs`.
        for (std::int64_t i = 0; i < pairs; ++i) {
            products[static_cast<std::size_t>(i + 1)] = products[static_cast<std::size_t>(i)] + dot(i, i + lag);
        }
        for (std::int64_t start = 0; start + lag + window <= count; ++start) {
            const double cross =
                products[static_cast<std::size_t>(start + window)] - products[static_cast<std::size_t>(start)];
            const double norm = std::sqrt(windowEnergy(start) * windowEnergy(start + lag));
            // Stretches without any deviation from the mean have zero energy and count as unlike,
            // which avoids dividing by zero.
            const double similarity = norm > 0.0 ? cross / norm : 0.0;
            // The strict comparison keeps the first of equal pairs, the one with the shortest lag.
            if (similarity > best.similarity) {
                best.similarity = similarity;
                best.firstSeconds = static_cast<double>(start) * secondsPerRow;
                best.secondSeconds = static_cast<double>(start + lag) * secondsPerRow;
            }
        }
    }
    return best;
}

// Gathers as many problems as it can in one pass. Only a bad channel count or an empty clip ends
// it early, since the later steps index channels, read the first and last frames and divide by the
// sample count.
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
        // Widened to int because -32768 has magnitude 32768, which 16 bits cannot hold; it counts
        // as full scale too.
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
    if (check.rmsDbfs < target.rms.minDbfs || check.rmsDbfs > target.rms.maxDbfs) {
        std::snprintf(line, sizeof line, "its average level is %.2f dBFS, outside %.1f to %.1f dBFS", check.rmsDbfs,
                      static_cast<double>(target.rms.minDbfs), static_cast<double>(target.rms.maxDbfs));
        check.problems.emplace_back(line);
    }
    if (std::abs(check.peakDbfs - target.peakDbfs) > kPeakToleranceDb) {
        std::snprintf(line, sizeof line, "its peak is %.2f dBFS, not %.1f dBFS", check.peakDbfs,
                      static_cast<double>(target.peakDbfs));
        check.problems.emplace_back(line);
    }

    if (target.kind == ClipKind::Loop) {
        // A target without a beat length skips this test, which also keeps the remainder from
        // dividing by zero. With 22050-frame beats, 441000 frames pass as 20 beats and 441001
        // fail.
        if (target.framesPerBeat > 0 && frames % target.framesPerBeat != 0) {
            std::snprintf(line, sizeof line, "its %lld frames are not a whole number of %lld-frame beats",
                          static_cast<long long>(frames), static_cast<long long>(target.framesPerBeat));
            check.problems.emplace_back(line);
        }
        CheckJoin(pcm, check);
        CheckRepeats(pcm, check);
    } else {
        // Keeps the loudest channel's edge, so one noisy channel is enough to fail the clip.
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

// Takes its verdict and levels from `check`, so that must come from CheckClip on the same clip. A
// loop whose target has no beat length shows 0 beats.
std::string DescribeCheck(const ClipTarget& target, const Pcm16& pcm, const ClipCheck& check) {
    char line[400];
    const char* layout = pcm.channels == 1 ? "mono" : "stereo";
    if (target.kind == ClipKind::Loop) {
        const double beats = target.framesPerBeat > 0
                                 ? static_cast<double>(pcm.Frames()) / static_cast<double>(target.framesPerBeat)
                                 : 0.0;
        std::snprintf(line, sizeof line,
                      "%-18s %7.3f s %-6s peak %6.2f dBFS  rms %6.2f dBFS  %3.0f beats  "
                      "join step %d (typical %d) kink %d (typical %d)  most alike %.0f s: %.2f (%.1f s, %.1f s)  %s",
                      target.name, check.seconds, layout, check.peakDbfs, check.rmsDbfs, beats, check.joinStep,
                      check.typicalStep, check.joinKink, check.typicalKink, kRepeatWindowSeconds,
                      check.repeatSimilarity, check.repeatFirstSeconds, check.repeatSecondSeconds,
                      check.Passed() ? "ok" : "FAILED");
    } else {
        std::snprintf(line, sizeof line, "%-18s %7.3f s %-6s peak %6.2f dBFS  rms %6.2f dBFS  edges %d/%d  %s",
                      target.name, check.seconds, layout, check.peakDbfs, check.rmsDbfs, check.edgeStart, check.edgeEnd,
                      check.Passed() ? "ok" : "FAILED");
    }
    return line;
}

}  // namespace synth
