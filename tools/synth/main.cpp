// keoburst-synth: renders the game's eleven sound clips as WAV files, or checks them.
//
// Usage: keoburst-synth [--soundfont SF2] OUTDIR   writes OUTDIR/<name>.wav for every clip
//        keoburst-synth --check OUTDIR             re-reads them and verifies format, length,
//                                                  level, silent edges, seamless loop joins
//                                                  and that no stretch of music repeats
//
// The music is played from our scores by a SoundFont's instruments, the effects are
// synthesised; the output is the same, byte for byte, on every run. A rendered clip
// that fails its check is not written, so an earlier good file is never replaced by
// a bad one.
#include "check.h"
#include "scores.h"
#include "wav.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: keoburst-synth [--soundfont SF2] OUTDIR  write the game's sound clips to OUTDIR/<name>.wav\n"
    "       keoburst-synth --check OUTDIR            verify the clips in OUTDIR\n"
    "The music is played by the General MIDI SoundFont SF2 (default " KEOBURST_SOUNDFONT ").\n";

std::filesystem::path ClipPath(const std::filesystem::path& dir, const synth::ClipTarget& target) {
    return dir / (std::string(target.name) + ".wav");
}

/// One of the places for a piece being rendered, held while it lives (none for an effect).
class Slot {
public:
    explicit Slot(std::counting_semaphore<2>* places) : places_(places) {
        if (places_ != nullptr) {
            places_->acquire();
        }
    }
    ~Slot() {
        if (places_ != nullptr) {
            places_->release();
        }
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    std::counting_semaphore<2>* places_;
};

int Generate(const std::filesystem::path& dir, const std::string& soundFont) {
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<synth::SoundFontRenderer> renderer;
    try {
        renderer = std::make_unique<synth::SoundFontRenderer>(soundFont);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keoburst-synth: no music: %s.\n", e.what());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "keoburst-synth: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // Every clip renders on a thread of its own, what each reports printed in
    // clip order. A piece's synthesiser holds the whole SoundFont (150 MB), so
    // no more than two pieces render at once.
    std::counting_semaphore<2> pieces(2);
    const auto make = [&](std::size_t i) {
        const synth::ClipTarget& target = synth::ClipTargets()[i];
        std::vector<std::string> problems;
        try {
            const synth::Pcm16 pcm = synth::ToPcm16([&] {
                const Slot slot(target.kind == synth::ClipKind::Loop ? &pieces : nullptr);
                return synth::RenderClip(i, *renderer);
            }());
            const synth::ClipCheck check = synth::CheckClip(target, pcm);
            for (const std::string& problem : check.problems) {
                problems.push_back(std::string(target.name) + " not written: " + problem);
            }
            std::string error;
            if (check.Passed() && !synth::WriteWav(ClipPath(dir, target), pcm, error)) {
                problems.push_back(std::string(target.name) + " not written: " + error);
            }
        } catch (const std::exception& e) {
            problems.push_back(std::string(target.name) + " not rendered: " + e.what());
        }
        return problems;
    };
    std::vector<std::future<std::vector<std::string>>> clips;
    for (std::size_t i = 0; i < synth::kClipCount; ++i) {
        clips.push_back(std::async(std::launch::async, make, i));
    }
    int failures = 0;
    for (auto& clip : clips) {
        const std::vector<std::string> problems = clip.get();
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "keoburst-synth: %s.\n", problem.c_str());
        }
        failures += problems.empty() ? 0 : 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (failures > 0) {
        std::fprintf(stderr, "keoburst-synth: %d of %zu clips failed.\n", failures, synth::kClipCount);
        return 1;
    }
    std::printf("keoburst-synth: wrote %zu clips to %s in %.2f s\n", synth::kClipCount, dir.string().c_str(), seconds);
    return 0;
}

int Check(const std::filesystem::path& dir) {
    int failures = 0;
    for (const synth::ClipTarget& target : synth::ClipTargets()) {
        const std::filesystem::path path = ClipPath(dir, target);
        synth::Pcm16 pcm;
        std::string error;
        if (!synth::ReadSound(path, pcm, error)) {
            std::printf("%-18s FAILED: %s\n", target.name, error.c_str());
            ++failures;
            continue;
        }
        const synth::ClipCheck check = synth::CheckClip(target, pcm);
        std::printf("%s\n", synth::DescribeCheck(target, pcm, check).c_str());
        for (const std::string& problem : check.problems) {
            std::printf("    %s: %s\n", target.name, problem.c_str());
        }
        failures += check.Passed() ? 0 : 1;
    }
    if (failures > 0) {
        std::printf("keoburst-synth: %d of %zu clips failed the check.\n", failures, synth::kClipCount);
        return 1;
    }
    std::printf("keoburst-synth: all %zu clips pass.\n", synth::kClipCount);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && argv[1][0] != '-') {
        return Generate(argv[1], KEOBURST_SOUNDFONT);
    }
    if (argc == 4 && std::string_view(argv[1]) == "--soundfont" && argv[3][0] != '-') {
        return Generate(argv[3], argv[2]);
    }
    if (argc == 3 && std::string_view(argv[1]) == "--check") {
        return Check(argv[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
