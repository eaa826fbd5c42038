// Command-line parsing with CLI11.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

namespace app {

std::optional<double> ParseClock(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    int month = std::stoi(m[2]), day = std::stoi(m[3]);
    int h = std::stoi(m[4]), min = std::stoi(m[5]), s = std::stoi(m[6]);
    if (month < 1 || month > 12 || day < 1 || day > 31 || h > 23 || min > 59 || s > 59) return std::nullopt;
    return h * 3600.0 + min * 60.0 + s;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    static const std::regex form(R"((\d{2,5})x(\d{2,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    width = std::stoi(m[1]);
    height = std::stoi(m[2]);
    return width >= 48 && height >= 80 && width <= 8192 && height <= 8192;
}

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Keo Burst: tap groups of three or more candies to burst them."};
    std::string clock, size, seed;
    cli.add_flag("--headless", o.headless, "Run without a window: render off screen at a fixed 1/60 s step");
    cli.add_option("--seed", seed, "Seed of the random source (a whole number)");
    cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: the per-user data folder)");
    cli.add_option("--clock", clock, "Local clock at start, YYYY-MM-DDTHH:MM:SS; it then advances with game time");
    cli.add_option("--frames", o.frames, "Stop after this many frame steps")->check(CLI::NonNegativeNumber);
    cli.add_option("--script", o.scriptPath, "Automation script: one command per line (see README)");
    cli.add_option("--size", size, "Window or off-screen size in pixels, WxH (default 480x800)");
    cli.add_option("--config", o.configPath, "Settings file (JSON)");
    cli.add_option("--scene", o.scene, "Screen to open first (Map, MainGame)");
    cli.add_option("--level", o.levelJson, "One level as JSON to play on the board screen");
    cli.add_option("--assets", o.assetDir, "Folder of the game's assets (default: the installed ones)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    }
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "keoburst: %s\n", message.c_str());
        exitCode = 2;
        return std::nullopt;
    };
    if (!seed.empty()) {
        static const std::regex digits(R"(\d{1,19})");
        if (!std::regex_match(seed, digits)) return fail("--seed must be a whole number, got \"" + seed + "\"");
        o.seed = std::stoull(seed);
        o.seedGiven = true;
    }
    if (!clock.empty()) {
        o.clockSecondsOfDay = ParseClock(clock);
        if (!o.clockSecondsOfDay)
            return fail("--clock must look like 2026-12-23T07:30:00, got \"" + clock + "\"");
        o.clockText = clock;
    }
    if (!size.empty() && !ParseSize(size, o.width, o.height))
        return fail("--size must look like 480x800 (48 to 8192 pixels each way), got \"" + size + "\"");
    return o;
}

}  // namespace app
