// Command-line parsing with CLI11; every bad value gives one line and exit 2.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>

#ifndef KEOBURST_VERSION
// A build may define its own version, which must be a quoted string because `--version` appends it
// to a std::string.
#define KEOBURST_VERSION "unknown"
#endif

namespace app {

namespace {

/// A run of exactly `digits` decimal digits at `pos`, as a number; -1 if not.
int Digits(const std::string& s, std::size_t pos, std::size_t digits) {
    // Checked first, so the loop can index without running past the text.
    if (pos + digits > s.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

/// A whole number of 1 to `maxDigits` digits, the whole text; false if not.
bool WholeNumber(const std::string& s, std::size_t maxDigits, std::uint64_t& out) {
    // Nineteen digits, the longest a caller here allows, reach at most 9999999999999999999, which
    // still fits 64 unsigned bits.
    if (s.empty() || s.size() > maxDigits) return false;
    // from_chars takes no sign for an unsigned type and no leading space, so "-5" and " 5" fail.
    // It stops at the first non-digit: "12a" stores 12 in `out` and still returns false, so `out`
    // counts only on true.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<double> ParseClock(const std::string& text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // A field with a non-digit becomes -1 and falls to the range checks below.
    int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    int h = Digits(text, 11, 2), min = Digits(text, 14, 2), s = Digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || h < 0 || h > 23 || min < 0 || min > 59 || s < 0 || s > 59)
        return std::nullopt;
    // 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must follow the month check, since `month - 1` indexes the table.
    if (day < 1 || day > days[month - 1]) return std::nullopt;
    // The date is checked but does not enter the result: 2026-12-23T07:30:00 gives 7 * 3600 + 30 *
    // 60 = 27000.
    return h * 3600.0 + min * 60.0 + s;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x'. A second one, as in "480x800x2", lands in the height part, where
    // WholeNumber refuses it.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!WholeNumber(text.substr(0, x), 5, w) || !WholeNumber(text.substr(x + 1), 5, h)) return false;
    if (w < 48 || h < 80 || w > 8192 || h > 8192) return false;
    // Written only after both sides have passed, so a bad size leaves the caller's values as they
    // were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

/// The options given as text, read once CLI11 has taken the command line.
struct RawValues {
    // Kept as text so that ReadValues can tell an option left out (empty) from one given, and can
    // quote a bad value. Two structured bindings unpack these fields by position, so a new order
    // here must be matched there or options get swapped silently.
    std::string clock, size, seed, frames;
};

/// Reads and checks the values CLI11 leaves as text into `o`; says what is
/// wrong with the first bad one, or nothing.
std::string ReadValues(const RawValues& raw, Options& o) {
    const auto& [clock, size, seed, frames] = raw;
    std::uint64_t number = 0;
    if (!seed.empty()) {
        if (!WholeNumber(seed, 19, number)) return "--seed must be a whole number, got \"" + seed + "\"";
        o.seed = number;
        // Needed because 0 is itself a valid seed.
        o.seedGiven = true;
    }
    if (!frames.empty()) {
        // Twelve digits fit std::int64_t easily. A minus sign is refused, so the -1 that means
        // "until quit" comes only from the default.
        if (!WholeNumber(frames, 12, number))
            return "--frames must be a whole number of frame steps, got \"" + frames + "\"";
        o.frames = static_cast<std::int64_t>(number);
    }
    if (!clock.empty()) {
        // Stored before it is tested; on failure ParseOptions drops the whole of `o`.
        o.clockSecondsOfDay = ParseClock(clock);
        if (!o.clockSecondsOfDay) return "--clock must look like 2026-12-23T07:30:00, got \"" + clock + "\"";
        o.clockText = clock;
    }
    // Runs even without --renderer, as the default "auto" passes.
    if (o.renderer != "auto" && o.renderer != "software" && o.renderer != "accelerated")
        return "--renderer must be auto, software or accelerated, got \"" + o.renderer + "\"";
    if (!size.empty() && !ParseSize(size, o.width, o.height))
        return "--size must look like 480x800 (48 to 8192 pixels each way), got \"" + size + "\"";
    return {};
}

}  // namespace

// Works in three stages: CLI11 fills the flags and strings, the loop refuses empty values, and
// ReadValues converts the text. A stop at any stage sets `exitCode` and returns nothing; success
// leaves `exitCode` untouched.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Keo Burst: tap groups of three or more candies to burst them."};
    RawValues raw;
    // References into `raw`, not copies: CLI11 writes through them during the parse, and
    // ReadValues then reads `raw`.
    auto& [clock, size, seed, frames] = raw;
    cli.get_formatter()->column_width(32);  // the longest flag with its form, and two spaces
    cli.set_version_flag("--version", std::string("keoburst ") + KEOBURST_VERSION, "Print the version and exit");
    cli.add_flag("--headless", o.headless, "Run without a window: render off screen at a fixed 1/60 s step");
    // `value` is a reference, so after the parse it shows what CLI11 stored; a copy would keep the
    // text from before.
    struct Valued {
        CLI::Option* option;
        const std::string& value;
    };
    // Each entry names its string twice, once for CLI11 to fill and once for the empty check
    // below, and both must be the same variable. A new option that takes text belongs in this
    // table to get that check.
    const Valued valued[] = {
        {cli.add_option("--seed", seed, "Seed of the random source (a whole number)")->type_name("N"), seed},
        {cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: the per-user data folder)")
             ->type_name("DIR"),
         o.dataDir},
        {cli.add_option("--clock", clock, "Local clock at start; it then advances with game time")
             ->type_name("YYYY-MM-DDTHH:MM:SS"),
         clock},
        {cli.add_option("--frames", frames, "Stop after this many frame steps")->type_name("N"), frames},
        {cli.add_option("--script", o.scriptPath, "Automation script: one command per line (see keoburst(6))")
             ->type_name("FILE"),
         o.scriptPath},
        {cli.add_option("--record", o.recordPath,
                        "Write the run's input (taps, pointer moves, wheel, back) as a script that replays it")
             ->type_name("FILE"),
         o.recordPath},
        {cli.add_option("--size", size, "Window or off-screen size in pixels (default 480x800)")->type_name("WxH"),
         size},
        {cli.add_option("--config", o.configPath, "Settings file (JSON)")->type_name("FILE"), o.configPath},
        {cli.add_option("--scene", o.scene, "Screen to open first (Map, MainGame, Demo)")->type_name("NAME"), o.scene},
        {cli.add_option("--level", o.levelJson, "One level as JSON to play on the board screen")->type_name("JSON"),
         o.levelJson},
        {cli.add_option("--assets", o.assetDir, "Folder of the game's assets (default: the installed ones)")
             ->type_name("DIR"),
         o.assetDir},
        {cli.add_option("--renderer", o.renderer,
                        "How a window draws: auto (the GPU if there is one, else software), software or accelerated")
             ->type_name("KIND"),
         o.renderer},
    };
    cli.add_flag("--stats", o.stats, "At the end, print frame steps, frames drawn and pictures rasterised");
    cli.add_flag("--verbose", o.verbose, "Print every log line on standard error too, not only errors");
    cli.add_flag("--help-seen", o.helpSeen, "Start the first match without the rules card, as after seeing it once");
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "keoburst: %s (see --help)\n", message.c_str());
        exitCode = 2;
        return std::nullopt;
    };
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for help and version too, with exit code 0; `cli.exit` prints their text.
        if (e.get_exit_code() == 0) {  // --help or --version
            exitCode = cli.exit(e);
            return std::nullopt;
        }
        // CLI11's own error codes are not passed on; `fail` turns them into 2.
        return fail(e.what());
    }
    // An empty value is never meant: without this check it would read as
    // the option left out (a random seed, the player's own data folder).
    for (const Valued& v : valued)
        if (v.option->count() > 0 && v.value.empty()) return fail(v.option->get_name() + " needs a value, got \"\"");
    // Must come after the loop above, as ReadValues takes an empty text for an option left out.
    if (std::string why = ReadValues(raw, o); !why.empty()) return fail(why);
    return o;
}

}  // namespace app
